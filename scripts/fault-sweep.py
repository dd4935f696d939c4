#!/usr/bin/python3
"""Plants the faults of a list one at a time and tells which the tests miss.

    scripts/fault-sweep.py BUILD_DIR [--faults FILE] [--only WORD]... [--jobs N] [--check]

For each fault: the file gets the faulty lines in place of the original ones,
the build is brought up to date (first only the targets the fault names), the
fault's own tests run with ctest --stop-on-failure, and one that passes them
runs again against the whole suite (less the Wine tests) before it counts as a
survivor. A test kills a fault only if it fails with it, passes without it and
fails with it again: tests that keep time fail now and then on a loaded
machine. The file is always put back, also on Ctrl-C. Run by hand, never in
CI: a sweep takes long.

The list (scripts/faults.txt) holds blocks like this one:

    === mci: a track that breaks off mid-play never ends
    file: platform/mci/gst_device.cpp
    tests: ^mci\\.
    build: tunavo_mci_device_tests
    ---
        return eos_ || failed_;
    +++
        return eos_;

The lines between --- and +++ must stand exactly once in the file, as it is
on main; those after +++ take their place.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Fault:
    def __init__(self, name):
        self.name = name
        self.file = ""
        self.tests = ""
        self.build = []
        self.original = []
        self.faulty = []


def read_faults(path):
    faults = []
    part = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f.read().split("\n"), 1):
            if line.startswith("=== "):
                faults.append(Fault(line[4:].strip()))
                part = None
            elif not faults or (part is None and (not line.strip() or line.startswith("#"))):
                continue
            elif line == "---":
                part = faults[-1].original
            elif line == "+++":
                part = faults[-1].faulty
            elif part is not None:
                part.append(line)
            elif ":" in line:
                key, value = (s.strip() for s in line.split(":", 1))
                if key == "file":
                    faults[-1].file = value
                elif key == "tests":
                    faults[-1].tests = value
                elif key == "build":
                    faults[-1].build = value.split()
                else:
                    sys.exit(f"{path}:{number}: unknown key {key}")
            else:
                sys.exit(f"{path}:{number}: not part of a fault: {line}")
    for fault in faults:
        for block in (fault.original, fault.faulty):
            while block and not block[-1].strip():
                block.pop()
        if not (fault.file and fault.tests and fault.original):
            sys.exit(f"{path}: fault '{fault.name}' lacks its file, tests or original lines")
    return faults


def run(command, log):
    log.write("$ " + " ".join(command) + "\n")
    log.flush()
    return subprocess.run(command, stdout=log, stderr=subprocess.STDOUT).returncode


def failed_tests(command, log):
    """Runs ctest; the names of the tests that failed (empty when all passed)."""
    log.write("$ " + " ".join(command) + "\n")
    log.flush()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log.write(done.stdout)
    names = [line.split(":", 1)[1].split()[0] for line in done.stdout.splitlines()
             if "***" in line and "Test" in line and ":" in line]
    return names or (["(ctest failed)"] if done.returncode else [])


class Planted:
    """The fault in its file while the block runs; the file as it was after."""

    def __init__(self, fault):
        self.path = os.path.join(ROOT, fault.file)
        with open(self.path, "rb") as f:
            self.saved = f.read()
        text = self.saved.decode("utf-8")
        original = "\n".join(fault.original) + "\n"
        if text.count(original) != 1:
            raise ValueError(f"{fault.file}: the original lines stand {text.count(original)} times")
        self.text = text.replace(original, "\n".join(fault.faulty) + "\n" if fault.faulty else "")

    def __enter__(self):
        self.plant()
        return self

    def __exit__(self, *exc):
        self.restore()
        return False

    def plant(self):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(self.text)

    def restore(self):
        with open(self.path, "wb") as f:
            f.write(self.saved)


def interrupt(*_):
    raise KeyboardInterrupt()


def test_count(build, regex):
    listed = subprocess.run(["ctest", "--test-dir", build, "-N", "-R", regex],
                            capture_output=True, text=True).stdout
    for line in listed.splitlines():
        if line.startswith("Total Tests:"):
            return int(line.split(":")[1])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--faults", default=os.path.join(ROOT, "scripts", "faults.txt"))
    parser.add_argument("--only", action="append", default=[],
                        help="sweep only the faults whose name holds this word")
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--check", action="store_true",
                        help="only say whether each fault's original lines are found, once")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    faults = [f for f in read_faults(args.faults)
              if not args.only or any(w in f.name for w in args.only)]
    if args.check:
        return check(faults)
    log_path = os.path.join(build, "fault-sweep.log")
    # Ctrl-C and a kill both end in the blocks that put files back.
    signal.signal(signal.SIGTERM, interrupt)

    killed, survived, broken = [], [], []
    with open(log_path, "w", encoding="utf-8") as log:
        try:
            for i, fault in enumerate(faults, 1):
                started = time.monotonic()
                print(f"[{i}/{len(faults)}] {fault.name} ...", end=" ", flush=True)
                log.write(f"\n===== {fault.name}\n")
                try:
                    planted = Planted(fault)
                except (OSError, ValueError) as error:
                    print(f"NOT PLANTED ({error})")
                    broken.append((fault, str(error)))
                    continue
                with planted:
                    verdict = sweep_one(fault, planted, build, args.jobs, log)
                print(f"{verdict} ({time.monotonic() - started:.0f} s)", flush=True)
                if verdict.startswith("killed"):
                    killed.append(fault)
                elif verdict.startswith("SURVIVED"):
                    survived.append((fault, verdict))
                else:
                    broken.append((fault, verdict))
        except KeyboardInterrupt:
            print("\ninterrupted: the file is put back", flush=True)
        finally:
            # The build again as the sources are, so no planted fault stays in it.
            print("rebuilding without faults ...", flush=True)
            run(["cmake", "--build", build, "-j", args.jobs], log)

    planted_count = len(killed) + len(survived)
    print(f"\n{len(killed)} of {planted_count} faults killed"
          + (f" ({100.0 * len(killed) / planted_count:.0f} %)" if planted_count else "")
          + f"; log in {log_path}")
    for fault, why in survived:
        print(f"  survived: {fault.name} ({fault.file}){why[len('SURVIVED'):]}")
    for fault, why in broken:
        print(f"  not judged: {fault.name}: {why}")
    return 1 if survived or broken else 0


def check(faults):
    bad = 0
    for fault in faults:
        try:
            Planted(fault)
        except (OSError, ValueError) as error:
            print(f"{fault.name}: {error}")
            bad += 1
    print(f"{len(faults) - bad} of {len(faults)} faults can be planted")
    return 1 if bad else 0


def exactly(names):
    return "^(" + "|".join(re.escape(n) for n in names) + ")$"


def sweep_one(fault, planted, build, jobs, log):
    make = ["cmake", "--build", build, "-j", jobs]
    # Only what the fault's own tests run, first: the rest waits for a survivor.
    if run(make + (["--target", *fault.build] if fault.build else []), log):
        return "does not build"
    if test_count(build, fault.tests) == 0:
        return "no tests match " + fault.tests
    left_out = []
    caught = catching_tests(["-R", fault.tests], fault.build, left_out, planted, build, jobs, log)
    if caught is None:
        return "not judged: too many tests fail without the fault too"
    if caught:
        return "killed by " + ", ".join(caught)
    if fault.build and run(make, log):
        return "does not build"
    caught = catching_tests(["-LE", "wine"], [], left_out, planted, build, jobs, log)
    if caught is None:
        return "not judged: too many tests fail without the fault too"
    if caught:
        return "killed (whole suite) by " + ", ".join(caught)
    if left_out:
        return "SURVIVED (left out, failing by chance or without it too: " + ", ".join(left_out) + ")"
    return "SURVIVED"


def catching_tests(selection, targets, left_out, planted, build, jobs, log):
    """The tests of the selection that fail with the fault, pass without it and
    fail again with it; None when other failures keep the selection from
    running through.

    A test that fails without the fault too, or only once (one that keeps time,
    on a loaded machine), catches nothing: it joins left_out and the selection
    runs again.
    The check without the fault rebuilds only targets, when given.
    """
    make = ["cmake", "--build", build, "-j", jobs] + (["--target", *targets] if targets else [])
    ctest = ["ctest", "--test-dir", build, "-j", jobs, "--timeout", "600"]
    for _ in range(3):
        failed = failed_tests(ctest + ["--stop-on-failure"] + selection
                              + (["-E", exactly(left_out)] if left_out else []), log)
        if not failed:
            return []
        planted.restore()
        try:
            run(make, log)
            also = failed_tests(ctest + ["-R", exactly(failed)], log)
        finally:
            planted.plant()
        run(make, log)
        # A test that keeps time may fail once by chance: it catches the fault
        # only if it fails again with it.
        caught = [name for name in failed if name not in also]
        if caught:
            again = failed_tests(ctest + ["-R", exactly(caught)], log)
            caught = [name for name in caught if name in again]
        if caught:
            return caught
        log.write("failing by chance or without the fault too: " + ", ".join(failed) + "\n")
        left_out += failed
    return None


if __name__ == "__main__":
    sys.exit(main())
