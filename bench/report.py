#!/usr/bin/env python3
"""Times the start-up pair and the end-to-end load, and prints one Markdown table with
lumivo_bench's JSON output."""
import argparse
import json
import math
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


def timed_runs(programs, runs, env, cwd, clock=time.monotonic_ns):
    """Every timed run of each program (a list of arguments), one dict a run: for each line
    name_ns=<time on clock> the program printed, the ms from its spawn to that time under
    the name, "end" for its whole process, and its other name=value lines as they are. The
    programs take turns, so that a machine that speeds up or slows down during the runs
    weighs on all of them alike. They run in the folder cwd, where a file dialog opens.
    The clock is the steady clock the Linux programs print (time.monotonic_ns reads it)."""
    samples = [[] for _ in programs]
    for i in range(WARMUP + runs):
        for args, runs_of in zip(programs, samples):
            start = clock()
            done = subprocess.run(args, env=env, cwd=cwd, capture_output=True, text=True,
                                  timeout=60)
            end = clock()
            if done.returncode != 0:
                raise SystemExit(f"{' '.join(args)} failed ({done.returncode}): "
                                 f"{done.stderr.strip()}")
            if i < WARMUP:
                continue
            # The programs print times on the clock read here.
            run = {"end": (end - start) / 1e6}
            for line in done.stdout.splitlines():
                name, equals, value = line.strip().partition("=")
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


def percentile(values, p):
    """Nearest rank, as lumivo_bench's timer row takes it."""
    ordered = sorted(values)
    return ordered[min(max(math.ceil(p * len(ordered)), 1), len(ordered)) - 1]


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
                        "wc": median(wc, lambda run: run["end"]),
                        "costs": [run["shown"] - run["chosen"] - tiny_ms for run in probe]}
    return results


def churned_loads(churn, load_probe, tiny, path, runs, env, cwd):
    """The UTF-8 1M load's series again, while memory_churn maps, writes and unmaps 1 GB
    over and over in a process of its own: the load cost of every run (chosen to shown less
    the median for the roster of one record), wc -l's median, and the churn's rounds."""
    other = subprocess.Popen([churn], stdout=subprocess.PIPE, text=True)
    try:
        samples = timed_runs([[load_probe, tiny], [load_probe, path], ["wc", "-l", path]],
                             runs, env, cwd)
    finally:
        other.terminate()
        rounds = other.communicate(timeout=30)[0].strip().partition("=")[2]
    tiny_ms = median(samples[0], lambda run: run["shown"] - run["chosen"])
    return {"costs": [run["shown"] - run["chosen"] - tiny_ms for run in samples[1]],
            "wc": median(samples[2], lambda run: run["end"]), "tiny": tiny_ms,
            "rounds": rounds}


def spread_rows(label, costs, wc, runs):
    """Best, median and 90th percentile of a series of loads, and how they compare."""
    best, middle, p90 = min(costs), statistics.median(costs), percentile(costs, 0.9)
    return [(f"{label}: best, median, 90th percentile of {runs} loads",
             f"{best:.1f} / {middle:.1f} / {p90:.1f} ms (max {max(costs):.1f}); "
             f"wc -l {wc:.2f} ms", ""),
            (f"{label}: 90th percentile / best", f"{p90 / best:.2f}×", verdict(p90 / best, 1.5)),
            (f"{label}: median / wc -l", f"{middle / wc:.1f}×", verdict(middle / wc, 6))]


def wine_rows(args, env, folder, tiny, linux_cost):
    """The Windows build under the Wine that the environment names (WINEPREFIX): the 1M
    load against the Linux build's and a memchr pass in a Windows program, then the
    start-up. Wine reads CLOCK_MONOTONIC_RAW for the performance counter the programs
    print."""
    wine = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake",
                         "wine-run.sh")]

    def exe(name):
        return os.path.join(args.wine_build, "bench", name + ".exe")

    def raw_clock():
        return time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)

    path = os.path.join(args.rosters, "roster-1000000-utf-8.csv")
    small, big, memchr = timed_runs(
        [[*wine, exe("load_probe"), tiny], [*wine, exe("load_probe"), path],
         [*wine, exe("memchr_pass"), path]], args.runs, env, folder, raw_clock)
    for runs_of, records in ((small, 1), (big, 1_000_000)):
        if any(int(run["records"]) != records for run in runs_of):
            raise SystemExit(f"load_probe.exe: the main window did not hold {records:,} records")
    tiny_ms = median(small, lambda run: run["shown"] - run["chosen"])
    big_ms = median(big, lambda run: run["shown"] - run["chosen"])
    cost = big_ms - tiny_ms
    pass_ms = median(memchr, lambda run: run["end"] - run["start"])
    against = (f" = {cost / linux_cost:.2f}× the Linux build's {linux_cost:.1f} ms"
               if linux_cost else "")
    rows = [("Load 1,000,000 records, UTF-8, Windows build under Wine, end to end (file chosen "
             "to main window painted), against the Linux build",
             f"{cost:.1f} ms{against}; chosen to painted {big_ms:.1f} ms, less {tiny_ms:.1f} ms "
             f"for a roster of one record, medians of {args.runs}; a memchr pass over the file "
             f"in a Windows program {pass_ms:.1f} ms ({cost / pass_ms:.1f}×)",
             verdict(cost / linux_cost, 2) if linux_cost else "")]
    return rows + wine_startup_rows(args, env, folder, wine, exe, raw_clock)


def wine_startup_rows(args, env, folder, wine, exe, clock):
    """Lumivo.exe's start-up to its open dialog painted, against a bare Windows program that
    shows the same dialog."""
    rows = []
    bare, lumivo = [{key: median(runs_of, lambda run, key=key: run[key])
                     for key in ("main", "mark", "end")}
                    for runs_of in timed_runs([[*wine, exe("bare_file_dialog")],
                                               [*wine, exe("startup_probe")]],
                                              args.runs, env, folder, clock)]
    for label, program in (("bare Windows program (bare_file_dialog.exe)", bare),
                           ("Lumivo (startup_probe.exe)", lumivo)):
        rows.append((f"Start-up under Wine, {label}: spawn to the open dialog painted",
                     f"{program['mark']:.1f} ms ({program['main']:.1f} ms to main; "
                     f"whole process {program['end']:.1f} ms)", ""))
    ratio = lumivo["mark"] / bare["mark"]
    rows.append((f"Start-up ratio under Wine, Lumivo / bare open dialog, median of {args.runs} "
                 f"runs", f"{ratio:.2f}× to the dialog painted, "
                 f"{lumivo['end'] / bare['end']:.2f}× whole process", verdict(ratio, 1.1)))
    return rows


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
    parser.add_argument("--churn", help="memory_churn, for a second series of loads beside it")
    parser.add_argument("--wine-build",
                        help="the Windows build whose bench/ probes run under the Wine that "
                             "WINEPREFIX names")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        quiet_environment(env, runtime)
        report(args, env, folder)


def wine_environment():
    """The environment as it came, for Wine: with a session bus address that leads nowhere,
    every Wine process waits 10 s for the bus at its start."""
    return dict(os.environ)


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

    # Every load near the best: the spread of the same series, and of a series beside other
    # work that churns memory.
    utf8 = end_to_end.get("utf-8")
    if utf8:
        rows += spread_rows("Load 1,000,000 records, UTF-8, end to end, the series above",
                            utf8["costs"], utf8["wc"], args.runs)
    if utf8 and args.churn:
        churned = churned_loads(args.churn, args.load_probe, tiny,
                                os.path.join(args.rosters, "roster-1000000-utf-8.csv"),
                                args.runs, env, folder)
        rows += spread_rows(f"Load 1,000,000 records, UTF-8, end to end, beside memory_churn "
                            f"({churned['rounds']} rounds of 1 GB mapped, written and unmapped)",
                            churned["costs"], churned["wc"], args.runs)

    one, two = runs.get("load/utf-8/1000000"), runs.get("load/utf-8/2000000")
    if one and two:
        ratio = seconds(two) / seconds(one)
        rows.append(("Load time 2M / 1M records, UTF-8", f"{ratio:.2f}×", verdict(ratio, 2.1)))

    for enc, label, limit in (("utf-8", "UTF-8", 1.2), ("utf-16le", "UTF-16LE", 1.2)):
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

    if args.wine_build:
        rows += wine_rows(args, wine_environment(), folder, tiny, utf8["cost"] if utf8 else None)

    print("| Measure | Result | Target |")
    print("| --- | --- | --- |")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
