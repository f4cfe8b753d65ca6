#!/usr/bin/env python3
"""Writes the mixed measuring set: twelve modules, two of each kind, all
active, with the two Noise modules driving the other eight.

    bench/mixed-set.py FOLDER [OSC_PORT]

writes FOLDER/mixed.vrk and the Draw modules' images (FOLDER/image-N.png,
256 x 256). Each Interpolate module has 60 points, each Concatenate module
1,000 units, each Trigger module 20 zones, each Draw module 4 images, and
each Gesture module one gesture of ten minutes (36,000 samples at 60 a
second), which plays when "/gesture/N/transport/play" reaches the set's OSC
input (OSC_PORT, 47700 by default). Run the program with ORVANE_FRAME_LOG to
measure it (see the README)."""

import json
import math
import random
import subprocess
import sys
from pathlib import Path


def interpolate(rng):
    params = ["1/%d" % c for c in range(1, 5)]
    points = [{"id": i,
               "parameters": {p: round(rng.random(), 4) for p in params},
               "pos": {"x": round(rng.random(), 4), "y": round(rng.random(), 4)}}
              for i in range(60)]
    return {"active": True, "parameters": params, "points": points, "selected": ["", ""]}


def concatenate(rng):
    units = [{"loudness": round(-40 * rng.random(), 3),
              "name": "/sounds/file%d.wav" % (i % 50),
              "position": float(250 * (i // 50)),
              "single-file-position": float(250 * i),
              "spectral_centroid": round(200 + 4000 * rng.random(), 2),
              "x": round(rng.random(), 5), "y": round(rng.random(), 5)}
             for i in range(1000)]
    return {"active": True, "features": ["loudness", "spectral_centroid"], "max units": 15,
            "points": units, "radius": 0.05}


def trigger(rng):
    params = ["1/%d" % c for c in range(1, 5)]
    zones = [{"id": i,
              "parameters": {params[i % 4]: round(rng.random(), 4)},
              "pos": {"x": round(rng.random(), 4), "y": round(rng.random(), 4)},
              "radius": round(0.03 + 0.08 * rng.random(), 4),
              "switch": i % 2 == 0,
              "threshold": 0.5}
             for i in range(20)]
    return {"active": True, "parameters": params, "points": zones, "selected": ["", ""]}


def draw(rng, images):
    points = [{"features": {"a": round(rng.random(), 4), "b": round(rng.random(), 4)},
               "height": 256, "id": i, "image_path": str(path),
               "parameters": {"1/10": round(rng.random(), 4)},
               "pos": {"x": round(0.2 + 0.6 * rng.random(), 4),
                       "y": round(0.2 + 0.6 * rng.random(), 4)},
               "trigger": False, "width": 256}
              for i, path in enumerate(images)]
    return {"active": True, "features": ["a", "b"], "parameters": ["1/10"], "points": points,
            "radius": 0.02, "selected": ["a", "b"]}


def gesture(phase):
    samples = []
    for i in range(36000):  # ten minutes at 60 samples a second
        t = i / 60.0
        samples.append({"dtime": 0.0 if i == 0 else 1000.0 / 60.0, "time": round(1000 * t, 3),
                        "x": round(0.5 + 0.4 * math.cos(0.3 * t + phase), 5),
                        "y": round(0.5 + 0.4 * math.sin(0.7 * t + phase), 5)})
    return {"gestures": [{"data": samples, "name": "00"}]}


def noise(speed):
    return {"active": True, "center x": 0.5, "center y": 0.5, "radius x": 0.4,
            "radius y": 0.4, "xSpeed": speed, "ySpeed": speed * 0.7}


def main():
    folder = Path(sys.argv[1]).resolve()
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 47700
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(27)
    images = []
    for i, kind in enumerate(["plasma:", "gradient:red-blue", "plasma:green-yellow",
                              "gradient:white-black"]):
        path = folder / ("image-%d.png" % i)
        subprocess.run(["convert", "-seed", str(i), "-size", "256x256", kind, str(path)],
                       check=True)
        images.append(path)

    modules = []
    column = {"interpolate": 0, "concatenate": 1, "trigger": 2, "draw": 3, "gesture": 4,
              "noise": 5}
    for kind in column:
        for n in (1, 2):
            data = {"interpolate": lambda: interpolate(rng),
                    "concatenate": lambda: concatenate(rng),
                    "trigger": lambda: trigger(rng),
                    "draw": lambda: draw(rng, images),
                    "gesture": lambda: gesture(n),
                    "noise": lambda: noise(0.5 * n)}[kind]()
            modules.append({"data": data, "id": n, "inputs": 1, "outputs": 1, "type": kind,
                            "x": round(0.1 + 0.14 * column[kind], 3), "y": 0.3 * n})

    def link(a, b, from_input=False):
        return {"fromId": a, "fromInputNode": from_input, "fromOutput": 0, "isDump": False,
                "toId": b, "toInput": 0, "toOutputNode": False}

    osc = "osc:%d" % port
    connections = [link(osc, "gesture/1", True), link(osc, "gesture/2", True)]
    for n, targets in ((1, ["interpolate/1", "concatenate/1", "trigger/1", "draw/1"]),
                       (2, ["interpolate/2", "concatenate/2", "trigger/2", "draw/2"])):
        connections += [link("noise/%d" % n, t) for t in targets]
    the_set = {"Connections": connections, "Modules": modules, "VRK_Version": 2,
               "in": [{"port": osc, "x": 0.02, "y": 0.5}], "out": []}
    (folder / "mixed.vrk").write_text(json.dumps(the_set, indent=1))


if __name__ == "__main__":
    main()
