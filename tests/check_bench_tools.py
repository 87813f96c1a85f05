#!/usr/bin/env python3
"""Checks the benchmark tools themselves, with no benchmark built: the runner goes on past
a figure that fails, the generator's repeated texts and its codes in two letter cases,
and the statistics anchor on such codes.

    check_bench_tools.py SOURCE_DIR

The runner and the figures are copied into a temporary folder and run from there, so
what they write beside themselves (bench/out/) stays out of the sources."""

import collections
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


# Our side as a stub: one figure's side exits with an error, any other prints what the
# anchor does, so that its counts agree.
STUB = """#!%s
import subprocess, sys
name, source = sys.argv[1], sys.argv[2]
if name == "casefold_nfc":
    sys.stderr.write("the stub of casefold_nfc fails\\n")
    sys.exit(3)
done = subprocess.run([sys.executable, %r, "--anchor", name, source], capture_output=True, text=True, check=True)
print(done.stdout.strip().splitlines()[-1])
"""


def runner_goes_on_past_a_failed_figure(work):
    bench = os.path.join(work, "bench")
    shutil.copytree(os.path.join(SOURCE, "bench", "figures"), os.path.join(bench, "figures"),
                    ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copy(os.path.join(SOURCE, "bench", "run"), bench)
    corpus = os.path.join(work, "corpus")
    os.makedirs(corpus)
    for name, text in (("a.txt", "[A] so we went (laughs) home\n[B] caf\u00e9 it\u2019s\n"),
                       ("b.txt", "[A] \u043a\u043e\u0442 and STRASSE\n")):
        with open(os.path.join(corpus, name), "w", encoding="utf-8") as handle:
            handle.write(text)
    ours = os.path.join(work, "build", "bench", "veldran_bench")
    os.makedirs(os.path.dirname(ours))
    with open(ours, "w", encoding="utf-8") as handle:
        handle.write(STUB % (sys.executable, os.path.join(bench, "run")))
    os.chmod(ours, os.stat(ours).st_mode | stat.S_IXUSR)
    done = subprocess.run([sys.executable, os.path.join(bench, "run"), "--corpus", corpus, "--build-dir",
                           os.path.join(work, "build"), "--repeat", "1", "--only", "casefold_nfc,tokenize_normalize"],
                          capture_output=True, text=True)
    out = done.stdout
    check(done.returncode == 1, "the runner exits with %d, not 1, after a failed figure:\n%s%s"
          % (done.returncode, out, done.stderr))
    failed = out.find("FAILED")
    check(failed >= 0 and "exited with 3: the stub of casefold_nfc fails" in out[failed:].split("\n")[0],
          "the failed figure is reported with its reason:\n" + out)
    later = out.find("tokenize_normalize [")
    check(later > failed >= 0 and "\n  ours " in out[later:] and "\n  ratio " in out[later:],
          "the figure after the failed one is measured:\n" + out)
    check("1 failed:\n  casefold_nfc: " in out, "the run ends listing the failed figure:\n" + out)


def generator_repeats_texts_and_recases_codes(work):
    make_corpus = os.path.join(SOURCE, "bench", "make_corpus")
    repeated = os.path.join(work, "repeated")
    subprocess.run([sys.executable, make_corpus, "--tokens", "20000", "--repeat-texts", "3", repeated], check=True)
    copies = collections.defaultdict(list)
    for name in sorted(os.listdir(repeated)):
        with open(os.path.join(repeated, name), "rb") as handle:
            copies[name[:len("transcript_00000")]].append((name, handle.read()))
    check(len(copies) > 1, "a corpus of several texts")
    for base, files in copies.items():
        names = [name for name, _ in files]
        check(names == [base + ".txt", base + "_copy02.txt", base + "_copy03.txt"],
              "each text three times under names of its own: %s" % names)
        check(len({text for _, text in files}) == 1, "the copies of %s are the same text" % base)

    plain = os.path.join(work, "plain")
    subprocess.run([sys.executable, make_corpus, "--tokens", "60000", plain], check=True)
    with open(os.path.join(plain, "transcript_00007.txt"), encoding="utf-8") as handle:
        codes = {line[1:line.index("]")] for line in handle if line.startswith("[")}
    folded = collections.Counter(code.casefold() for code in codes)
    check(any(count > 1 for count in folded.values()),
          "the eighth text writes a code in two letter cases: %s" % sorted(codes))


def statistics_anchor_tells_fold_alike_codes_apart(work):
    sys.path.insert(0, os.path.join(SOURCE, "bench"))
    from figures import statistics
    from figures.text import word_patterns

    corpus = os.path.join(work, "fold-alike")
    os.makedirs(corpus)
    texts = {"f.txt": "[NURSE] one two\nthree [Nurse] one\n[NURSE] two\n",
             "g.txt": "[Nurse] four [nurse] one one\n",
             "h.txt": "[NURSE] one five\n[B] four\n"}
    for name, text in texts.items():
        with open(os.path.join(corpus, name), "w", encoding="utf-8") as handle:
            handle.write(text)
    rows = statistics.corpus_rows(corpus)
    answered = statistics.indexed_result(rows, statistics.word_index(rows), word_patterns()[1])
    check(answered == statistics.full_scan(rows),
          "the anchor answers from the index as the scan does: %s against %s"
          % (answered, statistics.full_scan(rows)))


for case in (runner_goes_on_past_a_failed_figure, generator_repeats_texts_and_recases_codes,
             statistics_anchor_tells_fold_alike_codes_apart):
    with tempfile.TemporaryDirectory() as folder:
        try:
            case(folder)
        except Exception as error:  # noqa: BLE001  (reported with the case's name)
            failures.append("%s raised %s: %s" % (case.__name__, type(error).__name__, error))

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
