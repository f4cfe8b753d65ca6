#!/usr/bin/python3
"""The analysis program of Orvane's map pages.

The pages start it as

    vrk_analysis.exe -f <request> [--option value ...]

and collect the result from the request path with "_o" put before its
extension (".../tmp/nni.tmp" gives ".../tmp/nni_o.tmp"). Every run writes a
result file, holding "error" with a short message when the run failed, and the
program never waits for input it cannot get.

Modes ("--script"):
  0  analyses a folder of sound files (the corpus) into units, computes
     descriptors per unit and lays the units out by t-SNE; result: the
     Concatenate page's data. The request file is not read.
  1  lays the points of a page's data out by t-SNE of their parameter values;
     result: the same page data with the layout as each point's features.
  2  concatenates the requested sound files into one file; result: each
     file's offset in it, in milliseconds. The file is orvane_single_file.wav
     in the folder the request names as "export_folder" (the page's chosen
     folder, or beside the open set), else in the folder named by the
     environment variable ORVANE_EXPORT_FOLDER, else in the folder "export"
     beside the request's folder (ML/dr/export/ beside ML/dr/tmp/); each
     only when absolute. An export replaces the one before it there.

The corpus of mode 0 is the folder named by the environment variable
ORVANE_CORPUS; without it, a folder chooser opens when a display is there,
starting at the folder chosen last time.
"""

# Only os and sys come in here: the interpreter has loaded both before the
# program starts, so nothing on the path can shadow or break them. Every other
# module is imported by load_libraries() inside the guarded run, so that a
# missing or broken library still ends in a result file holding "error".
import os
import sys

json = None
math = None
np = None


def load_libraries():
    global json, math, np
    # One thread for the numeric libraries, so that sums are taken in the
    # same order on every run and a layout is the same for the same input.
    for name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
        os.environ[name] = "1"
    import json
    import math
    import numpy as np


CORPUS_VARIABLE = "ORVANE_CORPUS"
SINGLE_FILE_NAME = "orvane_single_file.wav"
EXPORT_FOLDER = "export"
EXPORT_FOLDER_VARIABLE = "ORVANE_EXPORT_FOLDER"
SOUND_EXTENSIONS = {
    ".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga",
    ".mp3", ".caf", ".w64", ".au", ".snd",
}
DESCRIPTORS = [
    "loudness",            # RMS level in dB full scale, -120 for silence
    "spectral_centroid",   # Hz
    "spectral_flatness",   # 0 (tonal) .. 1 (flat spectrum)
    "zero_crossing_rate",  # sign changes per second
    "duration",            # ms
]
LAYOUT = ["tsne_x", "tsne_y"]
DEFAULTS = {
    "--script": -1.0,
    "--perplexity": 30.0,
    "--learning_rate": 200.0,
    "--iterations": 1000.0,
    "--cbcs_mode": 1.0,
    "--unit_length": 500.0,
}
# The t-SNE implementation refuses fewer iterations than this.
MIN_ITERATIONS = 250
# Shorter units describe little and would make a corpus of minutes into tens
# of thousands of units.
MIN_UNIT_LENGTH = 10.0
FRAME = 2048
HOP = 1024
SILENCE_DB = -120.0


class AnalysisError(Exception):
    """A run that cannot give a result; its text becomes the result's "error"."""


# ---------------------------------------------------------------------------
# Command line and files


def parse_command_line(argv):
    """Returns (request path or None, options, problems)."""
    request = None
    options = dict(DEFAULTS)
    problems = []
    i = 0
    while i < len(argv):
        word = argv[i]
        if i + 1 >= len(argv):
            problems.append("option %s has no value" % word)
            break
        value = argv[i + 1]
        if word == "-f":
            request = value
        elif word.startswith("--"):
            try:
                number = float(value)
            except ValueError:
                number = float("nan")
            if not math.isfinite(number):
                problems.append("option %s has no usable value" % word)
            else:
                options[word] = number
        else:
            problems.append("unexpected argument %s" % word)
        i += 2
    return request, options, problems


def result_path(request):
    root, extension = os.path.splitext(request)
    return root + "_o" + (extension or ".tmp")


def request_argument(argv):
    """The value of "-f" (the last one, as parse_command_line takes it), read
    without any library: the result goes beside it."""
    request = None
    for i in range(0, len(argv) - 1, 2):
        if argv[i] == "-f":
            request = argv[i + 1]
    return request


def write_text_atomically(path, write):
    folder = os.path.dirname(os.path.abspath(path))
    partial = os.path.join(folder, "." + os.path.basename(path) + ".partial")
    try:
        with open(partial, "w", encoding="utf-8") as out:
            write(out)
        os.replace(partial, path)
    except BaseException:
        try:
            os.unlink(partial)
        except OSError:
            pass
        raise


def write_json_atomically(path, value):
    write_text_atomically(
        path, lambda out: json.dump(value, out, indent=4, sort_keys=True, allow_nan=False))


def has_lone_surrogates(text):
    return any(0xD800 <= ord(character) <= 0xDFFF for character in text)


def whole_unicode(text):
    """The text with nothing that UTF-8 cannot carry. A file name whose bytes
    are not UTF-8 reaches Python with each such byte as a lone surrogate
    (U+DC80..U+DCFF); it is shown as \\xNN, the byte itself. Any other half
    of a surrogate pair (read from a JSON escape) is shown as \\uNNNN."""
    if not has_lone_surrogates(text):
        return text
    shown = []
    for character in text:
        code = ord(character)
        if 0xDC80 <= code <= 0xDCFF:
            shown.append("\\x%02x" % (code - 0xDC00))
        elif 0xD800 <= code <= 0xDFFF:
            shown.append("\\u%04x" % code)
        else:
            shown.append(character)
    return "".join(shown)


def whole_unicode_value(value):
    """A JSON value with every key and string made whole_unicode."""
    if isinstance(value, str):
        return whole_unicode(value)
    if isinstance(value, dict):
        return {whole_unicode_value(key): whole_unicode_value(item) for key, item in value.items()}
    if isinstance(value, list):
        return [whole_unicode_value(item) for item in value]
    return value


def error_document(message):
    """{"error": message} as JSON text, made without the json module, which may
    be what failed to load."""
    text = []
    for character in whole_unicode(message):
        code = ord(character)
        if character in "\\\"":
            text.append("\\" + character)
        elif code < 0x20:
            text.append("\\u%04x" % code)
        else:
            text.append(character)
    return '{\n    "error": "%s"\n}' % "".join(text)


def write_result(path, result):
    """Writes the result, or failing that an error; True when a file was written.
    The file is UTF-8 throughout, as the pages' JSON reader needs: a string
    that UTF-8 cannot carry (a file name that is not UTF-8) is written as
    whole_unicode shows it, never as an escape of half a surrogate pair,
    which the reader would refuse along with the whole result."""
    try:
        result = whole_unicode_value(result)
        write_json_atomically(path, result)
        return True
    except BaseException as exc:
        if isinstance(result.get("error"), str):  # as when the json module failed
            message = result["error"]
        elif isinstance(exc, ValueError):  # a value JSON cannot hold (not finite)
            message = "the result holds a value that is not a finite number"
        else:
            message = "the result cannot be written: %s" % describe(exc)
    try:
        write_text_atomically(path, lambda out: out.write(error_document(message)))
        return True
    except BaseException as exc:
        sys.stderr.write("vrk_analysis: cannot write %s: %s\n" % (path, describe(exc)))
        return False


def describe(exc):
    if isinstance(exc, AnalysisError):
        return str(exc)
    return "%s: %s" % (type(exc).__name__, exc)


def read_request(path):
    # A regular file only: a pipe or device would block the read.
    if not path or not os.path.isfile(path):
        raise AnalysisError("no request file")
    try:
        with open(path, "r", encoding="utf-8") as source:
            return json.load(source)
    except (OSError, UnicodeDecodeError, ValueError) as exc:
        raise AnalysisError("the request is not JSON: %s" % exc) from None


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


# ---------------------------------------------------------------------------
# Layout


def tsne_layout(data, options, log):
    """Two coordinates per row of data (t-SNE, fixed seed)."""
    from sklearn.manifold import TSNE
    import inspect

    count = data.shape[0]
    # One row, or rows all alike (a corpus of copies of one sound): nothing to
    # lay out. t-SNE would start from a PCA of no variance, whose NaNs crash
    # its inner loop before any result is written.
    if count == 1 or not np.any(np.ptp(data, axis=0) > 0):
        return np.zeros((count, 2))
    perplexity = options["--perplexity"]
    learning_rate = options["--learning_rate"]
    iterations = int(options["--iterations"])
    if perplexity <= 0:
        raise AnalysisError("the perplexity must be above 0")
    if learning_rate <= 0:
        raise AnalysisError("the learning rate must be above 0")
    if iterations < MIN_ITERATIONS:
        log.append("iterations raised from %d to %d" % (iterations, MIN_ITERATIONS))
        iterations = MIN_ITERATIONS
    parameters = inspect.signature(TSNE).parameters
    iteration_key = "max_iter" if "max_iter" in parameters else "n_iter"
    tsne = TSNE(
        n_components=2,
        perplexity=perplexity,
        learning_rate=learning_rate,
        init="pca",
        random_state=0,
        **{iteration_key: iterations},
    )
    layout = tsne.fit_transform(np.asarray(data, dtype=np.float64))
    if not np.all(np.isfinite(layout)):
        raise AnalysisError("the layout did not converge")
    return layout


def unit_square(layout):
    """Scales each column into 0..1 (a constant column lands at 0.5)."""
    low = layout.min(axis=0)
    span = layout.max(axis=0) - low
    scaled = np.full(layout.shape, 0.5)
    for column in range(layout.shape[1]):
        if span[column] > 0:
            scaled[:, column] = (layout[:, column] - low[column]) / span[column]
    return scaled


def standardise(data):
    """Each column to mean 0 and deviation 1, so that no unit of measure dominates."""
    mean = data.mean(axis=0)
    deviation = data.std(axis=0)
    deviation[deviation == 0] = 1.0
    return (data - mean) / deviation


# ---------------------------------------------------------------------------
# Mode 1: page data


def layout_page(page, options):
    if not isinstance(page, dict):
        raise AnalysisError("the request is not page data")
    points = page.get("points")
    if not isinstance(points, list) or not points:
        raise AnalysisError("the page has no points")
    if not all(isinstance(point, dict) for point in points):
        raise AnalysisError("a point is not an object")

    names = page.get("parameters")
    if names is None:
        names = sorted({name for point in points
                        if isinstance(point.get("parameters"), dict)
                        for name in point["parameters"]})
    if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
        raise AnalysisError("\"parameters\" is not a list of names")
    if not names:
        raise AnalysisError("the points have no parameters")

    rows = []
    for index, point in enumerate(points):
        values = point.get("parameters")
        if not isinstance(values, dict) or not values:
            raise AnalysisError("point %d has no parameters" % index)
        row = []
        for name in names:
            # A point without a value for a name (the Draw page keeps a union
            # of names) counts as 0 there, as a fresh parameter would.
            value = values.get(name, 0.0)
            if not is_number(value):
                raise AnalysisError("point %d: parameter %s is not a number" % (index, name))
            row.append(float(value))
        rows.append(row)

    if options["--perplexity"] >= len(points):
        raise AnalysisError("%d points are too few for a perplexity of %s"
                            % (len(points), format_number(options["--perplexity"])))
    layout = tsne_layout(np.array(rows), options, [])
    placed = unit_square(layout)

    result = dict(page)
    result["features"] = list(LAYOUT)
    result["selected"] = list(LAYOUT)
    result["points"] = []
    for point, raw, pos in zip(points, layout, placed):
        point = dict(point)
        point["features"] = {LAYOUT[0]: float(raw[0]), LAYOUT[1]: float(raw[1])}
        point["pos"] = {"x": float(pos[0]), "y": float(pos[1])}
        result["points"].append(point)
    return result


def format_number(value):
    return ("%g" % value)


# ---------------------------------------------------------------------------
# Sound


def read_mono(path):
    """(samples as float32 mono, sample rate); raises on an unreadable file."""
    import soundfile

    samples, rate = soundfile.read(path, dtype="float32", always_2d=True)
    return samples.mean(axis=1), rate


def descriptors(samples, rate):
    """The descriptor values of one unit, in the order of DESCRIPTORS."""
    length = len(samples)
    rms = math.sqrt(float(np.mean(np.square(samples, dtype=np.float64))))
    loudness = 20.0 * math.log10(rms) if rms > 1e-6 else SILENCE_DB

    if length < FRAME:
        frames = np.zeros((1, FRAME), dtype=np.float32)
        frames[0, :length] = samples
    else:
        frames = np.lib.stride_tricks.sliding_window_view(samples, FRAME)[::HOP]
    window = np.hanning(FRAME).astype(np.float32)
    power = np.zeros(FRAME // 2 + 1)
    # In slices, so that a whole long file never needs all its spectra at once.
    for start in range(0, len(frames), 256):
        spectra = np.fft.rfft(frames[start:start + 256] * window, axis=1)
        power += np.sum(np.abs(spectra) ** 2, axis=0)
    power /= len(frames)
    frequencies = np.fft.rfftfreq(FRAME, 1.0 / rate)
    magnitude = np.sqrt(power)
    total = float(magnitude.sum())
    if total > 0:
        centroid = float(np.dot(frequencies, magnitude) / total)
    else:
        centroid = 0.0
    floor = np.maximum(power, 1e-10)
    flatness = float(np.exp(np.mean(np.log(floor))) / np.mean(floor))

    signs = np.signbit(samples)
    crossings = int(np.count_nonzero(signs[1:] != signs[:-1])) if length > 1 else 0
    seconds = length / rate
    return [loudness, centroid, flatness, crossings / seconds, 1000.0 * seconds]


def unit_bounds(frames, unit):
    """Start and end frames of the units of a file of that many frames."""
    full = frames // unit
    bounds = [(i * unit, (i + 1) * unit) for i in range(full)]
    rest = frames - full * unit
    # A tail of at least half a unit is a unit of its own; a shorter one
    # would describe little more than its edge.
    if rest > 0 and (2 * rest >= unit or full == 0):
        bounds.append((full * unit, frames))
    return bounds


def corpus_files(folder):
    found = []
    for root, folders, files in os.walk(folder):
        folders[:] = sorted(f for f in folders if not f.startswith("."))
        for name in sorted(files):
            if name.startswith(".") or name == SINGLE_FILE_NAME:
                continue
            if os.path.splitext(name)[1].lower() in SOUND_EXTENSIONS:
                path = os.path.join(root, name)
                if os.path.isfile(path):
                    found.append(os.path.abspath(path))
    return found


def remembered_folder_file():
    base = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(base, "orvane", "analysis_corpus")


def choose_corpus():
    """The corpus folder: ORVANE_CORPUS, else the user's choice in a folder chooser."""
    named = os.environ.get(CORPUS_VARIABLE)
    if named:
        return named
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        raise AnalysisError("no sound folder: set %s or run with a display" % CORPUS_VARIABLE)
    try:
        import tkinter
        from tkinter import filedialog
    except ImportError:
        raise AnalysisError("no folder chooser here: set %s" % CORPUS_VARIABLE) from None

    memory = remembered_folder_file()
    start = None
    try:
        with open(memory, encoding="utf-8") as source:
            start = source.read().strip() or None
    except OSError:
        pass
    try:
        root = tkinter.Tk()
    except tkinter.TclError:
        raise AnalysisError("no folder chooser here: set %s" % CORPUS_VARIABLE) from None
    root.withdraw()
    chosen = filedialog.askdirectory(parent=root, title="Choose the folder of sounds",
                                     initialdir=start if start and os.path.isdir(start) else None,
                                     mustexist=True)
    root.destroy()
    if not chosen:
        raise AnalysisError("no sound folder chosen")
    try:
        os.makedirs(os.path.dirname(memory), exist_ok=True)
        with open(memory, "w", encoding="utf-8") as out:
            out.write(chosen + "\n")
    except OSError:
        pass  # the choice still counts for this run
    return chosen


# ---------------------------------------------------------------------------
# Mode 0: corpus analysis


def analyse_corpus(options, log):
    folder = choose_corpus()
    if not os.path.isdir(folder):
        raise AnalysisError("the sound folder %s does not exist" % folder)
    whole_files = options["--cbcs_mode"] >= 0.5
    unit_length = options["--unit_length"]
    if not whole_files and not unit_length >= MIN_UNIT_LENGTH:
        raise AnalysisError("the unit length must be at least %g ms" % MIN_UNIT_LENGTH)

    names, starts, offsets, rows = [], [], [], []
    corpus_offset = 0.0
    for path in corpus_files(folder):
        # A name the pages cannot carry (they read and write UTF-8) could not
        # be sent or exported again: the file is left out, and said so.
        if has_lone_surrogates(path):
            log.append("skipped %s: the file name is not UTF-8" % whole_unicode(path))
            continue
        try:
            samples, rate = read_mono(path)
        except Exception as exc:  # any reading failure skips the file
            log.append("skipped %s: %s" % (path, str(exc).strip() or type(exc).__name__))
            continue
        if len(samples) == 0:
            log.append("skipped %s: no audio" % path)
            continue
        if whole_files:
            bounds = [(0, len(samples))]
        else:
            unit = max(1, int(round(rate * unit_length / 1000.0)))
            bounds = unit_bounds(len(samples), unit)
        for begin, end in bounds:
            position = 1000.0 * begin / rate
            names.append(path)
            starts.append(position)
            # Where the unit lies in a single file of the whole corpus, as
            # an export of every file in this order would make it.
            offsets.append(math.floor(corpus_offset + position))
            rows.append(descriptors(samples[begin:end], rate))
        corpus_offset += 1000.0 * len(samples) / rate

    if not rows:
        raise AnalysisError("no readable sound files in %s" % folder)
    data = np.array(rows)
    options = dict(options)
    if len(rows) > 1 and options["--perplexity"] >= len(rows):
        options["--perplexity"] = float(len(rows) - 1)
        log.append("perplexity lowered to %d for %d units" % (len(rows) - 1, len(rows)))
    layout = tsne_layout(standardise(data), options, log)
    placed = unit_square(layout)

    points = []
    for i in range(len(rows)):
        point = {
            "name": names[i],
            "position": starts[i],
            "single-file-position": offsets[i],
            "x": float(placed[i, 0]),
            "y": float(placed[i, 1]),
            LAYOUT[0]: float(layout[i, 0]),
            LAYOUT[1]: float(layout[i, 1]),
        }
        for name, value in zip(DESCRIPTORS, rows[i]):
            point[name] = float(value)
        points.append(point)
    log.append("%d units from %s" % (len(points), folder))
    return {"features": DESCRIPTORS + LAYOUT, "points": points, "selected": list(LAYOUT)}


# ---------------------------------------------------------------------------
# Mode 2: single-file export


def fit_channels(samples, channels):
    if samples.shape[1] == channels:
        return samples
    mono = samples.mean(axis=1, keepdims=True)
    return np.repeat(mono, channels, axis=1)


def resample(samples, rate, target):
    if rate == target or len(samples) == 0:
        return samples
    count = max(1, int(round(len(samples) * target / rate)))
    old = np.arange(len(samples)) / rate
    new = np.arange(count) / target
    return np.stack([np.interp(new, old, samples[:, c]) for c in range(samples.shape[1])],
                    axis=1).astype(np.float32)


def export_folder(request_path, request=None):
    """The folder for exports: the one the request names ("export_folder",
    an absolute path: the page's choice, or beside the open set), else the
    one the environment names (an absolute path), else beside the request's
    tmp/ folder."""
    folder = request.get("export_folder", "") if isinstance(request, dict) else ""
    if not isinstance(folder, str) or not os.path.isabs(folder):
        folder = os.environ.get(EXPORT_FOLDER_VARIABLE, "")
    if not os.path.isabs(folder):
        tool_folder = os.path.dirname(os.path.dirname(os.path.abspath(request_path)))
        folder = os.path.join(tool_folder, EXPORT_FOLDER)
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as exc:
        raise AnalysisError("no export folder %s: %s" % (folder, exc)) from None
    return folder


def export_single_file(request, log, folder):
    import soundfile

    if not isinstance(request, dict) or not isinstance(request.get("files"), list):
        raise AnalysisError("the request lists no files")
    files = [name for name in request["files"] if isinstance(name, str)]
    if not files:
        raise AnalysisError("the request lists no files")

    offsets = {}
    out = None
    target = None
    written = 0
    destination = None
    partial = None
    try:
        for name in files:
            if name in offsets:
                continue
            try:
                if not os.path.isfile(name):
                    raise OSError("no such file")
                samples, rate = soundfile.read(name, dtype="float32", always_2d=True)
            except Exception as exc:
                log.append("skipped %s: %s" % (name, str(exc).strip() or type(exc).__name__))
                continue
            if out is None:
                target = (rate, samples.shape[1])
                destination = os.path.join(folder, SINGLE_FILE_NAME)
                partial = os.path.join(folder, "." + SINGLE_FILE_NAME + ".partial")
                out = soundfile.SoundFile(partial, "w", samplerate=rate,
                                          channels=samples.shape[1], format="WAV",
                                          subtype="FLOAT")
            samples = resample(fit_channels(samples, target[1]), rate, target[0])
            offsets[name] = 1000.0 * written / target[0]
            out.write(samples)
            written += len(samples)
    except BaseException:
        if out is not None:
            out.close()
            os.unlink(partial)
        raise
    if out is None:
        raise AnalysisError("none of the files could be read")
    out.close()
    os.replace(partial, destination)
    log.append("wrote %s (%.3f s)" % (destination, written / target[0]))
    return {"files": offsets}


# ---------------------------------------------------------------------------


def run(request_path, options):
    log = []
    script = options["--script"]
    if script == 0:
        result = analyse_corpus(options, log)
    elif script == 1:
        result = layout_page(read_request(request_path), options)
    elif script == 2:
        request = read_request(request_path)
        result = export_single_file(request, log, export_folder(request_path, request))
    else:
        raise AnalysisError("unknown mode %s" % format_number(script))
    if log:
        result["log"] = "\n".join(log)
    return result


def guarded_run(argv):
    load_libraries()
    request, options, problems = parse_command_line(argv)
    if problems:
        raise AnalysisError("; ".join(problems))
    return run(request, options)


def main(argv):
    request = request_argument(argv)
    if request is None:
        sys.stderr.write("vrk_analysis: no -f request path, so no result can be written\n")
        return 2
    output = result_path(request)
    # Whatever fails (a library that cannot be imported, a library's own
    # error, even an interruption), the page waiting for the result file
    # gets one.
    try:
        result = guarded_run(argv)
    except BaseException as exc:
        result = {"error": describe(exc)}
    if not write_result(output, result):
        return 1
    if "error" in result:
        sys.stderr.write("vrk_analysis: %s\n" % result["error"])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
