"""Tests of the analysis program, run as the pages run it: the installed
executable, a request file in a tmp folder, the result file beside it.

The program's path comes from ORVANE_ANALYSIS_PROGRAM. Sound fixtures (tones,
noise, silence, a broken file) are generated in a temporary folder.
"""

import json
import math
import os
import subprocess
import tempfile
import unittest

import numpy as np
import soundfile

PROGRAM = os.environ.get("ORVANE_ANALYSIS_PROGRAM", "build/bin/ML/dr/vrk_analysis.exe")
RATE = 44100
TIMEOUT = 120

# Every fixture file with its length in seconds.
CORPUS = {
    "noise.wav": 1.0,
    "silence.wav": 1.0,
    "tone440.wav": 2.2,
}


def make_corpus(folder):
    rng = np.random.default_rng(7)
    for name, seconds in CORPUS.items():
        t = np.arange(int(RATE * seconds)) / RATE
        if name.startswith("tone"):
            samples = 0.5 * np.sin(2 * np.pi * 440.0 * t)
        elif name.startswith("noise"):
            samples = rng.uniform(-0.5, 0.5, len(t))
        else:
            samples = np.zeros(len(t))
        soundfile.write(os.path.join(folder, name), samples, RATE)
    with open(os.path.join(folder, "broken.wav"), "w") as out:
        out.write("these are not samples")
    with open(os.path.join(folder, "notes.txt"), "w") as out:
        out.write("not a sound, not looked at")


def assert_whole_unicode(value, where="the result"):
    """Every key and string of the JSON value without a lone surrogate."""
    if isinstance(value, dict):
        for key, item in value.items():
            assert_whole_unicode(key, where)
            assert_whole_unicode(item, "%s[%r]" % (where, key))
    elif isinstance(value, list):
        for index, item in enumerate(value):
            assert_whole_unicode(item, "%s[%d]" % (where, index))
    elif isinstance(value, str):
        if any(0xD800 <= ord(c) <= 0xDFFF for c in value):
            raise AssertionError("%s holds half a surrogate pair: %r" % (where, value))


class Run:
    """One run of the program in a fresh tool folder with its tmp/."""

    def __init__(self, name="nni"):
        self.folder = tempfile.TemporaryDirectory(prefix="orvane-analysis-")
        self.tmp = os.path.join(self.folder.name, "tmp")
        os.mkdir(self.tmp)
        self.request = os.path.join(self.tmp, name + ".tmp")
        self.result = os.path.join(self.tmp, name + "_o.tmp")

    def __call__(self, options, request=None, env=None, raw=None):
        if raw is not None:
            with open(self.request, "w") as out:
                out.write(raw)
        elif request is not None:
            with open(self.request, "w") as out:
                json.dump(request, out)
        argv = [PROGRAM, "-f", self.request]
        for name in sorted(options):
            argv += [name, "%g" % options[name]]
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ORVANE_CORPUS",
                                    "ORVANE_EXPORT_FOLDER")}
        environment.update(env or {})
        completed = subprocess.run(argv, env=environment, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=TIMEOUT)
        self.returncode = completed.returncode
        with open(self.result, "rb") as source:
            raw = source.read()
        # What the program's own JSON reader takes: UTF-8 throughout, and no
        # escape of half a surrogate pair (Python's reader would let it by).
        self.text = raw.decode("utf-8")
        result = json.loads(self.text)
        assert_whole_unicode(result)
        return result

    def close(self):
        self.folder.cleanup()


MAP_OPTIONS = {"--iterations": 1000, "--learning_rate": 15, "--perplexity": 5, "--script": 1}


def clustered_page():
    """Nine points in three tight clusters of parameter values."""
    centres = [(0.1, 0.1, 0.9), (0.9, 0.2, 0.1), (0.5, 0.9, 0.5)]
    points = []
    for c, centre in enumerate(centres):
        for k in range(3):
            values = {name: centre[i] + 0.01 * k
                      for i, name in enumerate(["1/1", "1/2", "1/3"])}
            points.append({"id": len(points), "pos": {"x": 0.1 * len(points), "y": 0.5},
                           "parameters": values})
    return {"active": False, "parameters": ["1/1", "1/2", "1/3"], "points": points,
            "selected": ["", ""], "midi": [{"kept": True}]}


class PageLayout(unittest.TestCase):
    def setUp(self):
        self.run = Run()

    def tearDown(self):
        self.run.close()

    def test_every_point_gets_two_finite_features_and_clusters_stay_apart(self):
        result = self.run(MAP_OPTIONS, clustered_page())
        self.assertNotIn("error", result)
        names = result["features"]
        self.assertEqual(len(names), 2)
        self.assertEqual(result["selected"], names)
        self.assertEqual(len(result["points"]), 9)
        spots = []
        for point in result["points"]:
            self.assertEqual(sorted(point["features"]), sorted(names))
            spot = [point["features"][names[0]], point["features"][names[1]]]
            self.assertTrue(all(math.isfinite(v) for v in spot))
            self.assertTrue(0 <= point["pos"]["x"] <= 1 and 0 <= point["pos"]["y"] <= 1)
            spots.append(spot)
        spots = np.array(spots)
        distance = np.linalg.norm(spots[:, None, :] - spots[None, :, :], axis=2)
        cluster = np.arange(9) // 3
        same = cluster[:, None] == cluster[None, :]
        self.assertLess(distance[same].max(), distance[~same].min())

    def test_the_rest_of_the_page_data_comes_back_as_it_was(self):
        page = clustered_page()
        result = self.run(MAP_OPTIONS, page)
        self.assertEqual(result["midi"], page["midi"])
        self.assertEqual(result["parameters"], page["parameters"])
        self.assertEqual(result["active"], False)
        for sent, got in zip(page["points"], result["points"]):
            self.assertEqual(got["id"], sent["id"])
            self.assertEqual(got["parameters"], sent["parameters"])

    def test_the_same_request_gives_the_same_result(self):
        self.run(MAP_OPTIONS, clustered_page())
        first = self.run.text
        self.run(MAP_OPTIONS, clustered_page())
        self.assertEqual(self.run.text, first)

    def test_requests_that_cannot_be_laid_out_give_an_error(self):
        page = clustered_page()
        no_parameters = json.loads(json.dumps(page))
        for point in no_parameters["points"]:
            del point["parameters"]
        del no_parameters["parameters"]
        text_value = json.loads(json.dumps(page))
        text_value["points"][4]["parameters"]["1/2"] = "high"
        too_few = json.loads(json.dumps(page))
        too_few["points"] = too_few["points"][:5]
        cases = {
            "not an object": {"request": [1, 2, 3]},
            "null": {"request": None},
            "no points": {"request": {"parameters": ["1/1"]}},
            "points without parameters": {"request": no_parameters},
            "a parameter that is not a number": {"request": text_value},
            "fewer points than the perplexity needs": {"request": too_few},
            "not JSON": {"raw": "{\"points\": ["},
            "an empty file": {"raw": ""},
        }
        for label, case in cases.items():
            with self.subTest(label):
                result = self.run(MAP_OPTIONS, **case)
                self.assertIsInstance(result.get("error"), str)
                self.assertEqual(self.run.returncode, 0)

    def test_a_missing_request_or_a_pipe_in_its_place_gives_an_error_without_waiting(self):
        result = self.run(MAP_OPTIONS)
        self.assertIn("error", result)
        os.mkfifo(self.run.request)
        result = self.run(MAP_OPTIONS)
        self.assertIn("error", result)


class CorpusAnalysis(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.corpus = tempfile.TemporaryDirectory(prefix="orvane-corpus-")
        make_corpus(cls.corpus.name)

    @classmethod
    def tearDownClass(cls):
        cls.corpus.cleanup()

    def setUp(self):
        self.run = Run("cbcs")

    def tearDown(self):
        self.run.close()

    def analyse(self, **options):
        settings = {"--cbcs_mode": 0, "--iterations": 1000, "--learning_rate": 200,
                    "--perplexity": 30, "--script": 0, "--unit_length": 500}
        settings.update({"--" + k: v for k, v in options.items()})
        return self.run(settings, env={"ORVANE_CORPUS": self.corpus.name})

    def units_of(self, result, name):
        return [p for p in result["points"] if os.path.basename(p["name"]) == name]

    def test_units_follow_the_unit_length(self):
        # A tail of at least half a unit is a unit of its own.
        cases = {500: {"tone440.wav": 4, "noise.wav": 2, "silence.wav": 2},
                 250: {"tone440.wav": 9, "noise.wav": 4, "silence.wav": 4},
                 1000: {"tone440.wav": 2, "noise.wav": 1, "silence.wav": 1}}
        for length, counts in cases.items():
            with self.subTest(unit_length=length):
                result = self.analyse(unit_length=length)
                self.assertNotIn("error", result)
                for name, count in counts.items():
                    units = self.units_of(result, name)
                    self.assertEqual(len(units), count, name)
                    self.assertEqual([u["position"] for u in units],
                                     [length * i for i in range(count)])

    def test_descriptors_describe_the_sounds(self):
        result = self.analyse()
        tone = self.units_of(result, "tone440.wav")[0]
        noise = self.units_of(result, "noise.wav")[0]
        silence = self.units_of(result, "silence.wav")[0]
        self.assertAlmostEqual(tone["spectral_centroid"], 440, delta=22)
        self.assertAlmostEqual(tone["zero_crossing_rate"], 880, delta=10)
        self.assertAlmostEqual(tone["loudness"], 20 * math.log10(0.5 / math.sqrt(2)), delta=0.1)
        self.assertLess(tone["spectral_flatness"], 0.01)
        self.assertGreater(noise["spectral_flatness"], 0.5)
        self.assertGreater(noise["spectral_centroid"], 5000)
        self.assertLess(silence["loudness"], -100)
        self.assertEqual(silence["zero_crossing_rate"], 0)
        self.assertAlmostEqual(tone["duration"], 500, delta=0.1)

    def test_every_unit_carries_every_feature_and_a_place_in_the_square(self):
        result = self.analyse()
        features = result["features"]
        self.assertEqual(len(result["selected"]), 2)
        self.assertTrue(set(result["selected"]) <= set(features))
        for unit in result["points"]:
            for key in features + ["name", "position", "single-file-position", "x", "y"]:
                self.assertIn(key, unit)
            for key in features + ["x", "y"]:
                self.assertTrue(math.isfinite(unit[key]), key)
            self.assertTrue(0 <= unit["x"] <= 1 and 0 <= unit["y"] <= 1)
            self.assertTrue(os.path.isabs(unit["name"]))
        # Units of one file lie together in the single file of the whole corpus.
        tone = self.units_of(result, "tone440.wav")
        steps = [b["single-file-position"] - a["single-file-position"]
                 for a, b in zip(tone, tone[1:])]
        self.assertEqual(steps, [500] * (len(tone) - 1))

    def test_tones_lie_apart_from_noise(self):
        result = self.analyse()
        spot = {u["name"] + str(u["position"]): (u["x"], u["y"]) for u in result["points"]}
        tone = [(u["x"], u["y"]) for u in self.units_of(result, "tone440.wav")]
        noise = [(u["x"], u["y"]) for u in self.units_of(result, "noise.wav")]
        self.assertEqual(len(spot), len(result["points"]))
        within = max(math.dist(a, b) for a in tone for b in tone)
        across = min(math.dist(a, b) for a in tone for b in noise)
        self.assertLess(within, across)

    def test_whole_files_give_one_unit_each_and_unreadable_files_are_named(self):
        result = self.analyse(cbcs_mode=1)
        self.assertEqual(sorted(os.path.basename(u["name"]) for u in result["points"]),
                         sorted(CORPUS))
        for unit in result["points"]:
            seconds = CORPUS[os.path.basename(unit["name"])]
            self.assertAlmostEqual(unit["duration"], 1000 * seconds, delta=0.1)
            self.assertEqual(unit["position"], 0)
        self.assertIn("broken.wav", result["log"])
        self.assertNotIn("notes.txt", result["log"])

    def test_file_names_that_are_not_utf8_are_skipped_with_a_note_and_the_rest_arrives(self):
        corpus = tempfile.TemporaryDirectory(prefix="orvane-corpus-")
        self.addCleanup(corpus.cleanup)
        folder = os.fsencode(corpus.name)
        t = np.arange(RATE // 2) / RATE
        # Latin-1 names, as an old archive unpacked them: the bytes e9 and ff
        # are no UTF-8.
        os.mkdir(os.path.join(folder, b"\xff-takes"))
        names = [b"a.wav", b"caf\xe9.wav", b"z.wav", os.path.join(b"\xff-takes", b"b.wav")]
        for hz, name in zip([220, 440, 880, 1760], names):
            # Written under a name the sound library takes, then renamed.
            soundfile.write(os.path.join(corpus.name, "take.wav"),
                            0.5 * np.sin(2 * np.pi * hz * t), RATE)
            os.rename(os.path.join(folder, b"take.wav"), os.path.join(folder, name))

        result = self.run({"--cbcs_mode": 1, "--script": 0},
                          env={"ORVANE_CORPUS": corpus.name})
        self.assertNotIn("error", result)
        self.assertEqual([os.path.basename(u["name"]) for u in result["points"]],
                         ["a.wav", "z.wav"])
        # The note shows the bytes that are not UTF-8 as \xNN.
        self.assertIn(os.path.join(corpus.name, "caf\\xe9.wav") + ": the file name is not UTF-8",
                      result["log"])
        self.assertIn(os.path.join(corpus.name, "\\xff-takes", "b.wav"), result["log"])

    def test_a_corpus_folder_named_without_utf8_gives_an_error_in_utf8(self):
        missing = os.path.join(self.corpus.name, b"gone-\xff".decode("utf-8", "surrogateescape"))
        result = self.run({"--cbcs_mode": 1, "--script": 0}, env={"ORVANE_CORPUS": missing})
        self.assertIn(os.path.join(self.corpus.name, "gone-\\xff"), result["error"])

    def test_a_corpus_of_copies_of_one_sound_lies_at_the_centre(self):
        corpus = tempfile.TemporaryDirectory(prefix="orvane-corpus-")
        self.addCleanup(corpus.cleanup)
        t = np.arange(RATE // 2) / RATE
        for name in ["a.wav", "b.wav", "c.wav"]:
            soundfile.write(os.path.join(corpus.name, name), 0.5 * np.sin(2 * np.pi * 440 * t),
                            RATE)
        for mode in [0, 1]:
            with self.subTest(cbcs_mode=mode):
                result = self.run({"--cbcs_mode": mode, "--script": 0, "--unit_length": 500},
                                  env={"ORVANE_CORPUS": corpus.name})
                self.assertNotIn("error", result)
                self.assertEqual(len(result["points"]), 3)
                for unit in result["points"]:
                    self.assertEqual((unit["x"], unit["y"]), (0.5, 0.5))

    def test_the_same_corpus_gives_the_same_result(self):
        self.analyse()
        first = self.run.text
        self.analyse()
        self.assertEqual(self.run.text, first)

    def test_a_corpus_that_cannot_be_found_or_read_gives_an_error(self):
        empty = tempfile.TemporaryDirectory()
        self.addCleanup(empty.cleanup)
        cases = {
            "no folder named and no display": {},
            "a folder that does not exist": {"ORVANE_CORPUS": os.path.join(empty.name, "gone")},
            "a folder without sounds": {"ORVANE_CORPUS": empty.name},
        }
        settings = {"--cbcs_mode": 0, "--script": 0, "--unit_length": 500}
        for label, env in cases.items():
            with self.subTest(label):
                result = self.run(settings, env=env)
                self.assertIsInstance(result.get("error"), str)

    def test_bad_options_give_an_error(self):
        cases = {"unit length 0": {"unit_length": 0},
                 "unit length 5 ms": {"unit_length": 5},
                 "negative perplexity": {"perplexity": -1},
                 "learning rate 0": {"learning_rate": 0},
                 "unknown mode": {"script": 7}}
        for label, options in cases.items():
            with self.subTest(label):
                self.assertIn("error", self.analyse(**options))


class SingleFileExport(unittest.TestCase):
    def setUp(self):
        self.corpus = tempfile.TemporaryDirectory(prefix="orvane-corpus-")
        make_corpus(self.corpus.name)
        self.run = Run("export")

    def tearDown(self):
        self.run.close()
        self.corpus.cleanup()

    def path(self, name):
        return os.path.join(self.corpus.name, name)

    def single(self):
        """The exported file, in the program's own export folder."""
        return os.path.join(self.run.folder.name, "export", "orvane_single_file.wav")

    def export(self, names):
        return self.run({"--script": 2, "--unit_length": 500},
                        {"files": [self.path(n) for n in names]})

    def test_the_single_file_holds_the_inputs_in_order_and_offsets_add_up(self):
        order = ["tone440.wav", "silence.wav", "broken.wav", "noise.wav"]
        result = self.export(order)
        single = self.single()
        info = soundfile.info(single)
        self.assertEqual(info.frames, sum(int(RATE * s) for s in CORPUS.values()))
        offsets = result["files"]
        self.assertNotIn(self.path("broken.wav"), offsets)
        self.assertIn("broken.wav", result["log"])
        self.assertEqual(offsets[self.path("tone440.wav")], 0)
        self.assertAlmostEqual(offsets[self.path("silence.wav")], 2200, delta=0.05)
        self.assertAlmostEqual(offsets[self.path("noise.wav")], 3200, delta=0.05)
        # The samples are those of the inputs at their offsets.
        samples, _ = soundfile.read(single)
        tone, _ = soundfile.read(self.path("tone440.wav"))
        np.testing.assert_allclose(samples[:len(tone)], tone, atol=1e-4)
        start = int(RATE * 2.2)
        self.assertEqual(np.abs(samples[start:start + RATE]).max(), 0)

    def test_files_of_another_rate_or_width_are_fitted_to_the_first(self):
        stereo = np.zeros((22050, 2))
        stereo[:, 0] = 0.25
        soundfile.write(self.path("stereo22k.wav"), stereo, 22050)
        result = self.export(["silence.wav", "stereo22k.wav", "noise.wav"])
        info = soundfile.info(self.single())
        self.assertEqual((info.samplerate, info.channels), (RATE, 1))
        self.assertEqual(info.frames, 3 * RATE)
        self.assertAlmostEqual(result["files"][self.path("noise.wav")], 2000, delta=0.05)

    def test_an_export_never_replaces_a_file_of_the_users(self):
        # A file of the user's named as the export, beside the first sound.
        mine = self.path("orvane_single_file.wav")
        with open(mine, "wb") as out:
            out.write(b"the user's own take")
        os.utime(mine, (1e9, 1e9))
        first = self.export(["tone440.wav", "noise.wav"])
        second = self.export(["silence.wav"])
        with open(mine, "rb") as source:
            self.assertEqual(source.read(), b"the user's own take")
        self.assertEqual(os.stat(mine).st_mtime, 1e9)
        self.assertEqual(sorted(os.listdir(self.corpus.name)),
                         sorted(list(CORPUS) + ["broken.wav", "notes.txt",
                                                "orvane_single_file.wav"]))
        # The offsets are what the page reads; the second export replaced the
        # first in the program's own folder, and nothing else lies there.
        self.assertEqual(first["files"], {self.path("tone440.wav"): 0,
                                          self.path("noise.wav"): 2200})
        self.assertEqual(second["files"], {self.path("silence.wav"): 0})
        self.assertIn(self.single(), second["log"])
        self.assertEqual(soundfile.info(self.single()).frames, RATE)
        self.assertEqual(os.listdir(os.path.dirname(self.single())),
                         ["orvane_single_file.wav"])

    def test_an_earlier_export_in_the_corpus_is_no_part_of_a_later_analysis(self):
        self.export(["tone440.wav", "noise.wav"])
        with open(self.single(), "rb") as source, \
                open(self.path("orvane_single_file.wav"), "wb") as out:
            out.write(source.read())
        result = self.run({"--cbcs_mode": 1, "--script": 0},
                          env={"ORVANE_CORPUS": self.corpus.name})
        self.assertEqual(len(result["points"]), len(CORPUS))

    def test_an_export_goes_to_the_absolute_folder_the_environment_names(self):
        # An installed program's tool folder is not the user's to write: the
        # program names the user's own folder instead. A relative name is
        # ignored, as the base-directory rules ignore relative paths.
        with tempfile.TemporaryDirectory(prefix="orvane-export-") as home:
            named = os.path.join(home, "orvane", "export")
            result = self.run({"--script": 2, "--unit_length": 500},
                              {"files": [self.path("tone440.wav")]},
                              env={"ORVANE_EXPORT_FOLDER": named})
            self.assertNotIn("error", result)
            self.assertEqual(soundfile.info(os.path.join(named, "orvane_single_file.wav")).frames,
                             int(RATE * CORPUS["tone440.wav"]))
            self.assertFalse(os.path.exists(os.path.join(self.run.folder.name, "export")))
        result = self.run({"--script": 2, "--unit_length": 500},
                          {"files": [self.path("silence.wav")]},
                          env={"ORVANE_EXPORT_FOLDER": "relative/export"})
        self.assertNotIn("error", result)
        self.assertEqual(soundfile.info(self.single()).frames, RATE)

    def test_an_export_goes_to_the_folder_the_request_names_before_the_environments(self):
        # The program names the page's chosen folder, or the open set's, in
        # the request; a relative one is ignored as the environment's is.
        with tempfile.TemporaryDirectory(prefix="orvane-export-") as home:
            requested = os.path.join(home, "sets")
            named = os.path.join(home, "named")
            result = self.run({"--script": 2, "--unit_length": 500},
                              {"files": [self.path("tone440.wav")], "export_folder": requested},
                              env={"ORVANE_EXPORT_FOLDER": named})
            self.assertNotIn("error", result)
            self.assertEqual(
                soundfile.info(os.path.join(requested, "orvane_single_file.wav")).frames,
                int(RATE * CORPUS["tone440.wav"]))
            self.assertFalse(os.path.exists(named))
            result = self.run({"--script": 2, "--unit_length": 500},
                              {"files": [self.path("silence.wav")], "export_folder": "sets"},
                              env={"ORVANE_EXPORT_FOLDER": named})
            self.assertNotIn("error", result)
            self.assertEqual(soundfile.info(os.path.join(named, "orvane_single_file.wav")).frames,
                             RATE)

    def test_a_requested_name_holding_half_a_surrogate_pair_is_noted_in_utf8(self):
        # JSON can escape half a pair; Python reads it as a lone surrogate.
        odd = self.path("odd-\ud800.wav")
        result = self.run({"--script": 2, "--unit_length": 500},
                          {"files": [odd, self.path("tone440.wav")]})
        self.assertEqual(result["files"], {self.path("tone440.wav"): 0})
        self.assertIn(self.path("odd-\\ud800.wav"), result["log"])

    def test_requests_without_readable_files_give_an_error(self):
        cases = {"null": None, "no files": {"files": []}, "files not a list": {"files": "a.wav"},
                 "only unreadable files": {"files": [self.path("broken.wav"),
                                                     self.path("missing.wav")]}}
        for label, request in cases.items():
            with self.subTest(label):
                result = self.run({"--script": 2, "--unit_length": 500}, request)
                self.assertIsInstance(result.get("error"), str)
        self.assertFalse(os.path.exists(self.single()))
        self.assertFalse(os.path.exists(self.path("orvane_single_file.wav")))


class CommandLine(unittest.TestCase):
    def test_without_a_request_path_the_program_ends_at_once_with_a_failure(self):
        completed = subprocess.run([PROGRAM, "--script", "1"], capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 2)

    def test_option_values_that_are_no_numbers_give_an_error(self):
        run = Run()
        self.addCleanup(run.close)
        for value in ["fast", "nan", "inf"]:
            with self.subTest(value):
                subprocess.run([PROGRAM, "-f", run.request, "--perplexity", value,
                                "--script", "1"], stdin=subprocess.DEVNULL, timeout=TIMEOUT)
                with open(run.result) as source:
                    self.assertIn("error", json.load(source))


class BrokenLibraries(unittest.TestCase):
    """A library that cannot be imported, shadowed through PYTHONPATH by one
    that fails, still ends every run with a result file holding "error"."""

    FAILURES = {
        "an ImportError": 'raise ImportError("not here")\n',
        "another error": 'raise RuntimeError("broken build")\n',
        "an exit": "raise SystemExit(3)\n",
    }
    # Each module with the modes that import it (math is built into Debian's
    # interpreter and cannot be shadowed).
    MODULES = {"numpy": (0, 1, 2), "json": (0, 1, 2), "sklearn": (0, 1), "soundfile": (0, 2)}

    def setUp(self):
        self.corpus = tempfile.TemporaryDirectory(prefix="orvane-corpus-")
        make_corpus(self.corpus.name)
        self.shadow = tempfile.TemporaryDirectory(prefix="orvane-shadow-")

    def tearDown(self):
        self.corpus.cleanup()
        self.shadow.cleanup()

    def request(self, mode):
        if mode == 0:
            return {"--cbcs_mode": 1, "--script": 0}, None
        if mode == 1:
            return MAP_OPTIONS, clustered_page()
        return ({"--script": 2, "--unit_length": 500},
                {"files": [os.path.join(self.corpus.name, "tone440.wav")]})

    def test_a_module_that_fails_to_import_gives_an_error_result_in_every_mode(self):
        for module, modes in self.MODULES.items():
            for failure, code in self.FAILURES.items():
                package = os.path.join(self.shadow.name, module)
                os.mkdir(package)
                with open(os.path.join(package, "__init__.py"), "w") as out:
                    out.write(code)
                for mode in modes:
                    with self.subTest(module=module, failure=failure, mode=mode):
                        run = Run()
                        self.addCleanup(run.close)
                        options, request = self.request(mode)
                        result = run(options, request, env={"PYTHONPATH": self.shadow.name,
                                                            "ORVANE_CORPUS": self.corpus.name})
                        self.assertEqual(list(result), ["error"])
                        self.assertIsInstance(result["error"], str)
                        self.assertEqual(run.returncode, 0)
                        # Nothing else is left behind (no partial file).
                        expected = [run.result] + ([run.request] if request is not None else [])
                        self.assertEqual(sorted(os.listdir(run.tmp)),
                                         sorted(os.path.basename(p) for p in expected))
                for name in os.listdir(package):
                    os.unlink(os.path.join(package, name))
                os.rmdir(package)

    def test_an_error_message_that_json_cannot_take_as_it_stands_is_escaped(self):
        # The json module itself broken: the message is written by hand.
        with open(os.path.join(self.shadow.name, "json.py"), "w") as out:
            out.write('raise RuntimeError("quote \\" backslash \\\\ tab \\t end")\n')
        run = Run()
        self.addCleanup(run.close)
        result = run(MAP_OPTIONS, None, raw="{}", env={"PYTHONPATH": self.shadow.name})
        self.assertEqual(result, {"error": 'RuntimeError: quote " backslash \\ tab \t end'})


if __name__ == "__main__":
    unittest.main()
