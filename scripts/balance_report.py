#!/usr/bin/env python3
"""Turns the bot's per-seed logs of scripts/balance into report.md and report.png.

Each log holds one line per finished level, "level N: won|lost in T s game time, W waves,
C coins left", and, when the bot gave up, "legion: level N lost 3 times in a row, stopping".
"""
import argparse
import re
import statistics
import sys
from pathlib import Path

LINE = re.compile(r"^level (\d+): (won|lost) in ([\d.]+) s game time, (\d+) waves?, (-?\d+) coins? left")
GAVE_UP = re.compile(r"^legion: level (\d+) lost (\d+) times in a row, stopping")
UNFINISHED = re.compile(r"^level (\d+): unfinished after")


def read_seed(path):
    """Per level: the list of tries (won, time, waves, coins), and the level the bot stopped at."""
    tries = {}
    stopped = None
    for line in path.read_text(errors="replace").splitlines():
        m = LINE.match(line)
        if m:
            level = int(m.group(1))
            tries.setdefault(level, []).append(
                (m.group(2) == "won", float(m.group(3)), int(m.group(4)), int(m.group(5))))
            continue
        m = GAVE_UP.match(line) or UNFINISHED.match(line)
        if m:
            stopped = int(m.group(1))
    return tries, stopped


def mean(values):
    return statistics.fmean(values) if values else float("nan")


def fmt(x, digits=1):
    return "-" if x != x else f"{x:.{digits}f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--seeds", type=int, required=True)
    ap.add_argument("--first", type=int, required=True)
    ap.add_argument("--last", type=int, required=True)
    args = ap.parse_args()
    out = Path(args.dir)
    seeds = [read_seed(out / f"seed{s}.log") if (out / f"seed{s}.log").exists() else ({}, None)
             for s in range(1, args.seeds + 1)]

    rows = []
    for level in range(args.first, args.last + 1):
        reached = [t[level] for t, _ in seeds if level in t]
        first_try = [tries[0][0] for tries in reached]
        won = [tries for tries in reached if any(w for w, *_ in tries)]
        tries_to_win = [next(i for i, tr in enumerate(tries) if tr[0]) + 1 for tries in won]
        win_try = [tries[n - 1] for tries, n in zip(won, tries_to_win)]
        rows.append({
            "level": level,
            "reached": len(reached),
            "first": 100.0 * sum(first_try) / args.seeds,
            "within3": sum(1 for n in tries_to_win if n <= 3),
            "tries": mean([len(t) for t in reached]),
            "waves": mean([w for _, _, w, _ in win_try]),
            "time": mean([t for _, t, _, _ in win_try]),
            "coins": mean([c for *_, c in win_try]),
            "gaveup": sum(1 for t, stop in seeds if stop == level),
        })

    lines = [
        f"# Campaign balance: {args.seeds} seeds, level designs {args.first}-{args.last}",
        "",
        "Each seed plays on a fresh store with the bot. First-try win rate counts every seed "
        "(a seed that never reached the design counts as not won). Tries are counted over the "
        "seeds that reached the design; waves, game time and coins left are those of the "
        "winning try. Gave up: the bot lost the design three times in a row and stopped.",
        "",
        "| design | reached | first-try win % | won within 3 tries | mean tries | mean waves used | "
        "mean game time (s) | coins left | gave up |",
        "|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for r in rows:
        lines.append(f"| {r['level']} | {r['reached']} | {r['first']:.0f} | {r['within3']}/{args.seeds} | "
                     f"{fmt(r['tries'], 2)} | {fmt(r['waves'])} | {fmt(r['time'])} | {fmt(r['coins'], 0)} | "
                     f"{r['gaveup']} |")
    ok = all(r["within3"] * 10 >= 9 * args.seeds for r in rows)
    dips = []
    for i, r in enumerate(rows):
        left = rows[i - 1]["first"] if i > 0 else None
        right = rows[i + 1]["first"] if i + 1 < len(rows) else None
        neighbours = [x for x in (left, right) if x is not None]
        if neighbours and all(r["first"] < x - 30 for x in neighbours):
            dips.append(r["level"])
    lines += [
        "",
        f"- Every design won within 3 tries on at least 9 in 10 seeds: {'yes' if ok else 'no'}",
        f"- Designs more than 30 points of first-try win rate below both neighbours: "
        f"{', '.join(map(str, dips)) if dips else 'none'}",
    ]
    (out / "report.md").write_text("\n".join(lines) + "\n")
    print("\n".join(lines))

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    x = [r["level"] for r in rows]
    fig, axes = plt.subplots(3, 1, figsize=(10, 9), sharex=True)
    a = axes[0]
    a.plot(x, [r["first"] for r in rows], "o-", color="tab:blue", label="first-try win %")
    a.plot(x, [100.0 * r["within3"] / args.seeds for r in rows], "s--", color="tab:green",
           label="won within 3 tries %")
    a.axhline(90, color="tab:green", lw=0.8, ls=":")
    for d in dips:
        a.axvspan(d - 0.5, d + 0.5, color="tab:red", alpha=0.2)
    a.set_ylim(-5, 105)
    a.set_ylabel("% of seeds")
    a.legend(loc="lower left")
    a.set_title(f"Campaign balance, {args.seeds} seeds (red band: a dip below both neighbours)")
    a = axes[1]
    a.plot(x, [r["tries"] for r in rows], "o-", color="tab:orange", label="mean tries")
    a.plot(x, [r["waves"] for r in rows], "^-", color="tab:purple", label="mean waves used")
    a.set_ylabel("count")
    a.legend(loc="upper left")
    a = axes[2]
    a.plot(x, [r["time"] for r in rows], "o-", color="tab:brown", label="mean game time (s)")
    a.set_ylabel("seconds")
    b = a.twinx()
    b.plot(x, [r["coins"] for r in rows], "d--", color="tab:olive", label="coins left")
    b.set_ylabel("coins left")
    a.legend(loc="upper left")
    b.legend(loc="upper right")
    a.set_xlabel("level design")
    a.set_xticks(x)
    fig.tight_layout()
    fig.savefig(out / "report.png", dpi=90)
    return 0


if __name__ == "__main__":
    sys.exit(main())
