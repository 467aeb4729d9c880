#!/usr/bin/env python3
"""Turns gcovr's JSON counts of a scripts/coverage run into report.md.

A function counts once under its qualified name: overloads, template instances, the lambdas
inside it and the pieces gcc splits a coroutine into all count as the function, which ran if
any of them ran. A component is a class declared in a header of a game directory; the
functions outside any class count under "(free functions)" of their file.
"""
import argparse
import json
import re
import sys
from collections import defaultdict
from pathlib import Path

GAME_DIRS = ["match", "board", "launch", "army", "enemies", "powerups", "meta", "effects", "scene"]
# What every component runs when it is built, shown or switched on: a component of which only
# these ran was set up but never did its work.
SETUP = {"Awake", "Start", "OnEnable", "OnDisable", "OnDestroy", "Callables", "Reserve"}

OPERATORS = ["()", "[]", "->*", "->", "<=>", "<<=", ">>=", "<<", ">>", "<=", ">=", "==", "!=",
             "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=",
             "<", ">", "+", "-", "*", "/", "%", "^", "&", "|", "~", "!", "=", ","]
OPERATOR = re.compile(r"operator\s*(" + "|".join(re.escape(o) for o in OPERATORS) + ")")


def strip_templates(s):
    out, depth = [], 0
    for c in s:
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def qualified(name):
    """The qualified name of a demangled function, without its return type, template arguments
    or parameters; None for what the compiler made up (static initialisers and the like)."""
    name = re.sub(r" \[clone [^\]]*\]", "", name).replace("[abi:cxx11]", "")
    name = name.replace("(anonymous namespace)", "anon")
    # Operator symbols hold brackets that would read as template or parameter brackets.
    name = OPERATOR.sub(lambda m: "operator#%d" % OPERATORS.index(m.group(1)), name)
    depth, cut = 0, len(name)
    for i, c in enumerate(name):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            cut = i
            break
    head = name[:cut]
    # The return type stands before the name, separated by a space outside any brackets.
    depth, start = 0, 0
    for i, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == " " and depth == 0:
            start = i + 1
    head = strip_templates(head[start:]).strip()
    if not head or head.startswith("_"):
        return None
    return head


CLASS = re.compile(r"^(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?[:{]",
                   re.M)


def game_classes(src):
    """Class name -> the header's directory, for every class a header of a game directory
    declares at its outermost level (nested types count with the class around them)."""
    classes = {}
    for d in GAME_DIRS:
        for h in sorted((src / d).rglob("*.h")):
            for m in CLASS.finditer(h.read_text(errors="replace")):
                classes.setdefault(m.group(1), str(h.parent.relative_to(src.parent)))
    return classes


DERIVED = re.compile(r"^(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?:\s*public\s+"
                     r"([A-Za-z_]\w*)<([\w:]+)>\s*\{", re.M)


def template_users(src):
    """(template, argument) -> the class that is that instance, for the classes of the game
    directories that are one template instance and nothing more (the sensors of the units)."""
    users = {}
    for d in GAME_DIRS:
        for h in sorted((src / d).rglob("*.h")):
            for m in DERIVED.finditer(h.read_text(errors="replace")):
                users[(m.group(2), m.group(3))] = m.group(1)
    return users


def instance_class(name, users):
    """The class a function of a template instance belongs to, when a class is that instance."""
    for m in re.finditer(r"([A-Za-z_]\w*)<([\w:]+)>::", name):
        if (m.group(1), m.group(2)) in users:
            return users[(m.group(1), m.group(2))]
    return None


def component_of(qual, path, classes):
    parts = [p for p in qual.split("::") if p and p != "anon"]
    for p in parts[:-1]:
        if p in classes:
            return p
    return Path(path).name + " (free functions)"


def pct(run, total):
    return "%.0f%%" % (100.0 * run / total) if total else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("counts", help="gcovr --json output")
    ap.add_argument("out", help="report.md to write")
    ap.add_argument("--src", default="src", help="the source tree the classes are read from")
    ap.add_argument("--command", default="scripts/coverage", help="the command, for the report")
    args = ap.parse_args()

    data = json.loads(Path(args.counts).read_text())
    classes = game_classes(Path(args.src))
    users = template_users(Path(args.src))
    # (file, qualified name) -> ran
    functions = {}
    for f in data["files"]:
        path = f["file"]
        if not path.startswith("src/"):
            continue
        for fn in f.get("functions", []):
            q = qualified(fn["name"])
            if q is None:
                continue
            # A sensor that is one instance of a shared template owns that instance's code.
            own = instance_class(fn["name"], users)
            if own:
                q = own + "::" + q.split("::")[-1]
            key = (path, q)
            functions[key] = functions.get(key, False) or fn["execution_count"] > 0
    if not functions:
        sys.exit("coverage_report: no function of src/ in %s" % args.counts)

    by_dir = defaultdict(lambda: [0, 0])
    by_component = defaultdict(lambda: {"dir": "", "run": [], "never": []})
    for (path, q), ran in sorted(functions.items()):
        d = str(Path(path).parent)
        by_dir[d][1] += 1
        by_dir[d][0] += ran
        top = Path(path).parts[1]
        if top not in GAME_DIRS:
            continue
        comp = component_of(q, path, classes)
        c = by_component[comp]
        c["dir"] = classes.get(comp, d)
        c["run" if ran else "never"].append(q)

    total = len(functions)
    run = sum(functions.values())
    game = [(k, v) for k, v in functions.items() if Path(k[0]).parts[1] in GAME_DIRS]
    game_run = sum(v for _, v in game)
    def lifecycle(q, comp):
        last = q.split("::")[-1]
        return last in SETUP or last == comp or last.startswith("~")

    nothing = sorted(c for c, v in by_component.items() if not v["run"])
    only_lifecycle = sorted(c for c, v in by_component.items()
                            if v["run"] and all(lifecycle(q, c) for q in v["run"]))
    no_code = sorted(c for c, d in classes.items() if c not in by_component)
    classes_seen = [c for c in by_component if not c.endswith("(free functions)")]

    lines = [
        "# What happens in play",
        "",
        "`%s`: the bot's campaign, headless, one fresh store per seed." % args.command,
        "",
        "- functions of src/ that ran: %d of %d (%s)" % (run, total, pct(run, total)),
        "- in the game directories (%s): %d of %d (%s)" % (
            " ".join(GAME_DIRS), game_run, len(game), pct(game_run, len(game))),
        "- classes of the game directories with code: %d; every function run: %d; "
        "nothing run: %d; only their lifecycle run: %d" % (
            len(classes_seen),
            sum(1 for c in classes_seen if not by_component[c]["never"]),
            sum(1 for c in nothing if c in classes),
            sum(1 for c in only_lifecycle if c in classes)),
        "",
        "## Per directory",
        "",
        "| directory | functions | ran | share |",
        "|---|---:|---:|---:|",
    ]
    for d in sorted(by_dir):
        r, t = by_dir[d]
        lines.append("| %s | %d | %d | %s |" % (d, t, r, pct(r, t)))
    lines += ["", "## Nothing ran", ""]
    lines += ["- %s (%s)" % (c, by_component[c]["dir"]) for c in nothing]
    lines += ["", "## Only the lifecycle ran", "",
              "Built and switched on, no more: of these only the constructor, the destructor or "
              "%s ran. For some of them that is their whole work." % ", ".join(sorted(SETUP)), ""]
    for c in only_lifecycle:
        v = by_component[c]
        lines.append("- %s (%s): ran %s" % (
            c, v["dir"], ", ".join(q.split("::")[-1] for q in v["run"])))
    lines += ["", "## Classes with no code in the game", "",
              "Declared in a header of a game directory, with no function of their own in the "
              "build (data only, or code that nothing compiles in).", ""]
    lines += ["- %s (%s)" % (c, classes[c]) for c in no_code]
    lines += ["", "## Per component", "",
              "| component | directory | functions | ran | share |", "|---|---|---:|---:|---:|"]
    for c in sorted(by_component, key=lambda c: (by_component[c]["dir"], c)):
        v = by_component[c]
        r, t = len(v["run"]), len(v["run"]) + len(v["never"])
        lines.append("| %s | %s | %d | %d | %s |" % (c, v["dir"], t, r, pct(r, t)))
    lines += ["", "## Functions of the game directories that never ran", ""]
    for c in sorted(by_component, key=lambda c: (by_component[c]["dir"], c)):
        v = by_component[c]
        if v["never"]:
            lines.append("- **%s** (%s): %s" % (c, v["dir"], ", ".join(
                "`%s`" % q.split("::", 1)[1] if "::" in q else "`%s`" % q for q in v["never"])))
    Path(args.out).write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
