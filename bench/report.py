#!/usr/bin/env python3
"""Times the start-up pair and the end-to-end load, and prints one Markdown table with
lumivo_bench's JSON output."""
import argparse
import json
import os
import shutil
import stat
import statistics
import subprocess
import tempfile
import time

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
ENCODINGS = {"utf-8": "UTF-8", "utf-16le": "UTF-16LE"}
WARMUP = 2


def seconds(run):
    return run["real_time"] * UNIT[run["time_unit"]]


def by_name(report):
    """Runs by name; for a benchmark repeated several times, the median of its repetitions."""
    runs, medians = {}, {}
    for run in report["benchmarks"]:
        kind = run.get("run_type", "iteration")
        if kind == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if kind not in ("iteration", "aggregate"):
            continue
        # Drop the suffixes that options add (real_time, iterations:1).
        name = run.get("run_name", run["name"])
        parts = [p for p in name.split("/") if p != "real_time" and ":" not in p]
        (medians if kind == "aggregate" else runs)["/".join(parts)] = run
    runs.update(medians)
    return runs


def timed_runs(programs, runs, env, cwd):
    """Every timed run of each program (a list of arguments), one dict a run: for each line
    name_ns=<steady clock time> the program printed, the ms from its spawn to that time under
    the name, "end" for its whole process, and its other name=value lines as they are. The
    programs take turns, so that a machine that speeds up or slows down during the runs
    weighs on all of them alike. They run in the folder cwd, where a file dialog opens."""
    samples = [[] for _ in programs]
    for i in range(WARMUP + runs):
        for args, runs_of in zip(programs, samples):
            start = time.monotonic_ns()
            done = subprocess.run(args, env=env, cwd=cwd, capture_output=True, text=True,
                                  timeout=60)
            end = time.monotonic_ns()
            if done.returncode != 0:
                raise SystemExit(f"{' '.join(args)} failed ({done.returncode}): "
                                 f"{done.stderr.strip()}")
            if i < WARMUP:
                continue
            # The programs print steady clock times, the clock time.monotonic_ns reads.
            run = {"end": (end - start) / 1e6}
            for line in done.stdout.splitlines():
                name, equals, value = line.partition("=")
                if not equals:
                    continue
                if name.endswith("_ns"):
                    run[name[:-3]] = (int(value) - start) / 1e6
                else:
                    run[name] = value
            runs_of.append(run)
    return samples


def median(runs, value):
    return statistics.median(value(run) for run in runs)


def hyperfine_medians(exes, runs, env, cwd):
    """Whole-process medians in ms from hyperfine, or None when it is not installed."""
    if shutil.which("hyperfine") is None:
        return None
    with tempfile.TemporaryDirectory() as results:
        out = os.path.join(results, "hyperfine.json")
        subprocess.run(["hyperfine", "--shell=none", "--warmup", str(WARMUP), "--runs", str(runs),
                        "--style", "none", "--export-json", out, *exes],
                       env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        with open(out, encoding="utf-8") as f:
            return [r["median"] * 1e3 for r in json.load(f)["results"]]


def private_folder(path):
    try:
        info = os.lstat(path)
    except OSError:
        return False
    return (stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid()
            and stat.S_IMODE(info.st_mode) == 0o700)


def quiet_environment(env, runtime):
    """What Lumivo settles for itself as it starts (platform/ui/qt/startup.cpp), settled for
    every program timed, so that all start alike and none makes a file or starts a message
    bus: a runtime folder of this user's alone (runtime, when the one named is not), and no
    session bus where none runs. Without them the bare program would make a runtime folder
    in the temporary folder and, under X, start a bus of its own and record it in the home
    folder."""
    if not private_folder(env.get("XDG_RUNTIME_DIR", "")):
        env["XDG_RUNTIME_DIR"] = runtime
    bus = os.path.join(env["XDG_RUNTIME_DIR"], "bus")
    if not env.get("DBUS_SESSION_BUS_ADDRESS") and not (
            os.path.exists(bus) and stat.S_ISSOCK(os.stat(bus).st_mode)):
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/dev/null"


def verdict(value, limit):
    return f"≤ {limit:g}×: {'met' if value <= limit else 'not met'}"


def load_end_to_end(load_probe, tiny, rosters, runs, env, cwd):
    """For each encoding, the 1M-record roster's end-to-end load in ms, the load_probe
    medians it comes from and wc -l on the same file, all taking turns. The roster tiny holds
    one record: the same program with next to nothing to read, the cost of all else."""
    files = {enc: os.path.join(rosters, f"roster-1000000-{enc}.csv") for enc in ENCODINGS}
    files = {enc: path for enc, path in files.items() if os.path.exists(path)}
    if not files:
        return {}
    programs = [[load_probe, tiny]]
    for path in files.values():
        programs += [[load_probe, path], ["wc", "-l", path]]
    samples = timed_runs(programs, runs, env, cwd)

    def check(runs_of, records):
        if any(int(run["records"]) != records for run in runs_of):
            raise SystemExit(f"load_probe: the main window did not hold {records:,} records")

    def chosen_to_shown(runs_of):
        return median(runs_of, lambda run: run["shown"] - run["chosen"])

    check(samples[0], 1)
    tiny_ms = chosen_to_shown(samples[0])
    results = {}
    for k, enc in enumerate(files):
        probe, wc = samples[1 + 2 * k], samples[2 + 2 * k]
        check(probe, 1_000_000)
        big_ms = chosen_to_shown(probe)
        results[enc] = {"cost": big_ms - tiny_ms, "big": big_ms, "tiny": tiny_ms,
                        "wc": median(wc, lambda run: run["end"])}
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--probe", required=True, help="startup_probe")
    parser.add_argument("--bare", required=True, help="bare_file_dialog")
    parser.add_argument("--load-probe", required=True, help="load_probe")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cores", required=True)
    parser.add_argument("--rosters", required=True,
                        help="folder of the rosters lumivo_bench loaded, kept for the end-to-end "
                             "load and wc -l")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        quiet_environment(env, runtime)
        report(args, env, folder)


def report(args, env, folder):
    """The table, with folder as the working folder of the programs timed: where the file
    dialogs open, the same for every run wherever the table is made, and the one roster it
    holds the roster of one record."""
    tiny = os.path.join(folder, "roster-1.csv")
    with open(tiny, "w", encoding="utf-8", newline="") as f:
        f.write("No,Name,Chn Name,Tel,Flag,Club\n1,Emma Lindqvist,,555-0100,,Chess Club\n")
    with open(args.bench, encoding="utf-8") as f:
        runs = by_name(json.load(f))
    rows = [("Cores (nproc)", args.cores, ""),
            ("Display platform of the start-up and end-to-end runs (QT_QPA_PLATFORM)",
             env["QT_QPA_PLATFORM"], "")]

    # The load as the user waits for it, against what a user would take for the floor:
    # wc -l on the same file.
    end_to_end = load_end_to_end(args.load_probe, tiny, args.rosters, args.runs, env, folder)
    load_targets = {"utf-8": 8, "utf-16le": 10}
    for n in (10_000, 100_000, 1_000_000, 2_000_000):
        for enc, label in ENCODINGS.items():
            load = runs.get(f"load/{enc}/{n}")
            base = runs.get(f"baseline/{enc}/{n}")
            if load is None or base is None:
                continue
            ratio = seconds(load) / seconds(base)
            rows.append((
                f"Load {n:,} records, {label}",
                f"{load['bytes_per_second'] / 1e6:.1f} MB/s, "
                f"{load['records_per_s'] / 1e6:.2f} M records/s, "
                f"{seconds(load) * 1e3:.1f} ms = {ratio:.1f}× memchr baseline "
                f"({seconds(base) * 1e3:.2f} ms)", ""))
            e2e = end_to_end.get(enc) if n == 1_000_000 else None
            if e2e:
                wc_ratio = e2e["cost"] / e2e["wc"]
                rows.append((
                    f"Load 1,000,000 records, {label}, end to end (file chosen to main window "
                    f"on screen), against wc -l",
                    f"{e2e['cost']:.1f} ms = {wc_ratio:.1f}× wc -l ({e2e['wc']:.2f} ms); "
                    f"chosen to shown {e2e['big']:.1f} ms, less {e2e['tiny']:.1f} ms for a "
                    f"roster of one record, medians of {args.runs}; in process "
                    f"{seconds(load) * 1e3:.1f} ms",
                    verdict(wc_ratio, load_targets[enc])))

    one, two = runs.get("load/utf-8/1000000"), runs.get("load/utf-8/2000000")
    if one and two:
        ratio = seconds(two) / seconds(one)
        rows.append(("Load time 2M / 1M records, UTF-8", f"{ratio:.2f}×", verdict(ratio, 2.1)))

    for enc, label, limit in (("utf-8", "UTF-8", 2), ("utf-16le", "UTF-16LE", 1.2)):
        memory = runs.get(f"memory/{enc}/1000000")
        if memory:
            rows.append((f"Peak memory added by the load, 1M records, {label} (VmHWM)",
                         f"{memory['peak_bytes'] / 1e6:.0f} MB = {memory['x_file_size']:.2f}× "
                         f"the file's {memory['file_bytes'] / 1e6:.1f} MB; "
                         f"{memory['bytes_per_record']:.0f} bytes/record kept",
                         verdict(memory["x_file_size"], limit)))

    for n in (1_000, 1_000_000):
        fair = runs.get(f"fair_index/{n}")
        if fair:
            rows.append((f"draw::FairIndex, pool of {n:,}", f"{seconds(fair) * 1e9:.1f} ns/draw", ""))

    remove = runs.get("remove_at_0/1000000")
    if remove:
        rows.append(("RemoveAt(0), pool of 1,000,000", f"{seconds(remove) * 1e3:.2f} ms", ""))

    timer = runs.get("timer_100ms")
    if timer:
        rows.append(("100 ms timer, period over 100 ticks",
                     f"median {timer['median_ms']:.2f} ms, p99 {timer['p99_ms']:.2f} ms "
                     f"(min {timer['min_ms']:.2f}, max {timer['max_ms']:.2f})", ""))

    # Both programs show the same file dialog and end on its first frame on screen.
    bare, lumivo = [{key: median(runs_of, lambda run, key=key: run[key])
                     for key in ("main", "mark", "end")}
                    for runs_of in timed_runs([[args.bare], [args.probe]], args.runs, env, folder)]
    whole = hyperfine_medians([args.bare, args.probe], args.runs, env, folder)
    extra = (f"; hyperfine {whole[0]:.1f} / {whole[1]:.1f} ms = {whole[1] / whole[0]:.2f}×"
             if whole else "")
    for label, program in (("bare Qt program (bare_file_dialog)", bare),
                           ("Lumivo (startup_probe)", lumivo)):
        rows.append((f"Start-up, {label}: spawn to the file dialog on screen",
                     f"{program['mark']:.1f} ms ({program['main']:.1f} ms to main; "
                     f"whole process {program['end']:.1f} ms)", ""))
    ratio = lumivo["mark"] / bare["mark"]
    rows.append((f"Start-up ratio Lumivo / bare file dialog, median of {args.runs} runs",
                 f"{ratio:.2f}× to the dialog on screen, "
                 f"{lumivo['end'] / bare['end']:.2f}× whole process{extra}",
                 verdict(ratio, 1.1)))

    print("| Measure | Result | Target |")
    print("| --- | --- | --- |")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
