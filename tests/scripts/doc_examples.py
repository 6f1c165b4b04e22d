#!/usr/bin/env python3
"""Runs the halvorn-sim examples of Markdown documents and compares what they print.

An example is marked by a line `<!-- example -->` (or `<!-- example status=N -->` when the run
ends with exit status N, 0 otherwise). The marker is followed by a ```sh block, the script, and
then a ```text block: its first line is the command as a reader types it,
`$ build/default/bin/halvorn-sim [OPTIONS] NAME.hsim`, and the lines after it are what that
command prints, standard output and standard error together as a terminal shows them. An
example of a command that reads a scenario (`halvorn-sim check NAME.scn`) holds the scenario in
a ```text block in place of the script.

The text block may hold several commands, each on a line of its own that starts with `$ ` and
followed by what it prints; they run in turn in the same folder (`status=A,B,...` gives each
its exit status). The script (or scenario) is written under the last NAME.hsim (NAME.scn) of
the first command that names one; other names are files the commands make and read themselves
(`init DIR`, a recording of --record).

Each script (or scenario) is written as NAME.hsim (NAME.scn) into a fresh folder, and the
command runs there with the halvorn-sim under test in place of the path written. A document
without any example fails too, so that a marker lost in an edit cannot leave the check with
nothing to compare.

    doc_examples.py HALVORN_SIM DOCUMENT ...
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- example(?: status=(\d+(?:,\d+)*))? -->$")
FENCE = re.compile(r"^```(\w*)$")


def blocks_after(lines, start):
    """The next two fenced blocks after line `start`: [(info, first line number, lines)]."""
    found = []
    i = start
    while i < len(lines) and len(found) < 2:
        opening = FENCE.match(lines[i])
        if opening:
            body = []
            j = i + 1
            while j < len(lines) and lines[j] != "```":
                body.append(lines[j])
                j += 1
            if j == len(lines):
                raise ValueError(f"line {i + 1}: the block has no closing ```")
            found.append((opening.group(1), i + 1, body))
            i = j + 1
        elif lines[i].strip() == "" or not found:
            i += 1
        else:
            raise ValueError(f"line {i + 1}: text between an example's script and its output")
    return found


def examples(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        found = blocks_after(lines, number + 1)
        if len(found) != 2 or found[0][0] not in ("sh", "text") or found[1][0] != "text":
            raise ValueError(f"line {number + 1}: an example is a ```sh (or ```text) block, then a "
                             "```text block")
        script, output = found[0][2], found[1][2]
        if not output or not output[0].startswith("$ "):
            raise ValueError(f"line {found[1][1]}: the output block starts with `$ COMMAND`")
        commands = [line[2:] for line in output if line.startswith("$ ")]
        statuses = [int(n) for n in (marker.group(1) or "0").split(",")]
        if len(statuses) == 1 and len(commands) > 1:
            statuses = [0] * (len(commands) - 1) + statuses
        if len(statuses) != len(commands):
            raise ValueError(f"line {number + 1}: {len(statuses)} statuses for "
                             f"{len(commands)} commands")
        yield number + 1, statuses, script, commands, output[1:]


def script_name(commands):
    """The script's name: the last NAME.hsim (or NAME.scn, for a command that reads a scenario)
    of the first command that names one."""
    for command in commands:
        names = [w for w in shlex.split(command)[1:] if w.endswith((".hsim", ".scn"))]
        if names:
            return names[-1]
    raise ValueError(f"the commands {commands!r} name no NAME.hsim or NAME.scn")


def run(tool, commands, script, folder):
    """Runs the commands in turn; returns their statuses and the lines a terminal shows after
    the first command's line: each output, and each later command after `$ `."""
    with open(os.path.join(folder, script_name(commands)), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    statuses = []
    lines = []
    for i, command in enumerate(commands):
        words = shlex.split(command)
        if not words or not words[0].endswith("halvorn-sim"):
            raise ValueError(f"the command {command!r} does not run halvorn-sim")
        result = subprocess.run([tool] + words[1:], cwd=folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        statuses.append(result.returncode)
        if i > 0:
            lines.append("$ " + command)
        printed = result.stdout.decode("utf-8", "replace").rstrip("\n")
        if printed:
            lines.extend(printed.split("\n"))
    return statuses, lines


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().split("\n")[-1].strip(), file=sys.stderr)
        return 2
    tool = os.path.abspath(sys.argv[1])
    failures = 0
    for path in sys.argv[2:]:
        count = 0
        try:
            for line, status, script, commands, expected in examples(path):
                count += 1
                with tempfile.TemporaryDirectory(prefix="halvorn-doc-") as folder:
                    actual_status, actual = run(tool, commands, script, folder)
                if actual != expected or actual_status != status:
                    failures += 1
                    print(f"{path}:{line}: the example differs from what it prints")
                    if actual_status != status:
                        shown = lambda s: ",".join(str(n) for n in s)
                        print(f"  exit status {shown(actual_status)}, the example says "
                              f"{shown(status)}")
                    for n in range(max(len(expected), len(actual))):
                        want = expected[n] if n < len(expected) else "(no line)"
                        got = actual[n] if n < len(actual) else "(no line)"
                        if want != got:
                            print(f"  line {n + 1}: the example shows {want!r}")
                            print(f"  {' ' * len(str(n + 1))}        it prints {got!r}")
        except ValueError as error:
            print(f"{path}:{error}")
            failures += 1
            continue
        if count == 0:
            print(f"{path}: no example found (a `<!-- example -->` line before each)")
            failures += 1
        else:
            print(f"{path}: {count} examples run")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
