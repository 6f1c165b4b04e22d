"""The live session, driven through tmux as a person would: the welcome text on the screen,
E sends a member on EVA and the status line says so, ':' runs a halvorn-sim command, Tab moves
the focus, q and Ctrl+C quit with the terminal given back (its settings as before), and a
terminal that is too small is told so. At 80x24 and at 160x50: the whole status line, the keys
line with its help and quit keys, the roster filling the free rows and scrolling with the
selection (40 aboard), the help view that scrolls, the ':' line's history and completion, a
docked ship named by its airlock, and why an input box refused an answer. A long ':step'
shows its progress and Ctrl+C interrupts it, the console going on; messages and the notice of a
small terminal wrap at the screen's width; a docked Courier shows the Halvorn it is docked to;
live without a terminal refuses; a save into the temporary root folder brings its notice.
Every wait is bounded.

usage: live_test.py HALVORN_SIM BUILD_ROOT"""
import os
import re
import shlex
import shutil
import sys

from sessions import screen, tmux, wait_file, wait_for, wait_until
from simtools import check, temp_folder


def start(name, sim, work, width, height, args=("live",)):
    """Starts halvorn-sim live in a tmux window; the shell notes the terminal settings before
    and after, and the exit status."""
    inner = ("stty -g > {w}/{n}.before; TMPDIR={w}/tmp HOME={w} {sim} {args}; "
             "echo $? > {w}/{n}.status; stty -g > {w}/{n}.after; sleep 60").format(
                 w=shlex.quote(work), n=name, sim=shlex.quote(sim),
                 args=" ".join(shlex.quote(a) for a in args))
    tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height), "bash", "-c", inner)


def rows(name):
    return screen(name).split("\n")


def roster(name):
    """The roster rows on the screen: [(slot, selected)], and the heading."""
    lines = rows(name)
    heads = [i for i, l in enumerate(lines) if l.startswith("roster (")]
    check(len(heads) == 1, "no roster heading:\n" + screen(name))
    found = []
    for line in lines[heads[0] + 1:]:
        m = re.match(r"^ ( |>) +(\d+) ", line)
        if not m:
            break
        found.append((int(m.group(2)), m.group(1) == ">"))
    return found, lines[heads[0]]


def keys_line(name, width):
    last = [l for l in rows(name) if l.strip()][-1]
    check(len(last) <= width and "? help" in last and last.rstrip().endswith("q quit"),
          "%s: the keys line lacks the help or quit key: %r" % (name, last))


def press(name, key, times):
    for _ in range(times):
        tmux("send-keys", "-t", name, key)


def send(name, *keys, shows):
    """Sends keys to the session and waits until its screen shows the text; the screen."""
    tmux("send-keys", "-t", name, *keys)
    return wait_for(name, shows)


FORTY = ("BEGIN_SHIPS\nHalvorn:Halvorn\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n" +
         "".join("  UMMUCREW Tech-Member_%02d-30-70-70\n" % i for i in range(40)) +
         "END\nEND_SHIPS\n")


def fit_80x24(sim, work):
    """The crew demo at 80x24: the whole status line, all four members, the docked ship by its
    airlock, the keys line, the help view, history and completion, a refused answer."""
    start("small80", sim, work, 80, 24, ("live", "Scenarios/Halvorn crew demo.scn"))
    wait_for("small80", "Welcome aboard")
    # The welcome text ends with its last words on the screen, not cut.
    wait_for("small80", "Crew Hab Wheel Rotation")
    keys_line("small80", 80)
    found, _ = roster("small80")
    check([s for s, _ in found] == [0, 1, 2, 3], "small80: roster rows %s" % found)
    wait_for("small80", "   Tarsis (docked at airlock 1)  0.0 m")
    # Airlock 3: the docked ship is as far as its port, airlock 1, from airlock 3's box.
    press("small80", "@", 2)
    wait_for("small80", "   Tarsis (docked at airlock 1)  150.0 m")
    # The help view: it scrolls to its last line and back, and closes.
    shown = send("small80", "?", shows="help | lines 1-")
    check("Keys of the live session" in shown, "small80: help view:\n" + shown)
    total = int(re.search(r"help \| lines 1-\d+ of (\d+)", shown).group(1))
    check(total > 24, "small80: the help has %d lines, it needs to scroll" % total)
    shown = send("small80", "End", shows="of %d" % total)
    check(re.search(r"lines \d+-%d of %d" % (total, total), shown) and "quit | exit" in shown
          and "Keys of the live session" not in shown, "small80: help at its end:\n" + shown)
    tmux("send-keys", "-t", "small80", "PPage")
    wait_until(lambda: "-%d of" % total not in screen("small80"), "small80",
               "PgUp did not scroll the help")
    send("small80", "Home", shows="Keys of the live session")
    send("small80", "q", shows="roster (4 aboard)")
    # A command's long output opens in the same view.
    send("small80", ":help", "Enter", shows="output of :help | lines 1-")
    send("small80", "Escape", shows="roster (4 aboard)")
    # The ':' line recalls earlier commands and completes names.
    send("small80", ":vessels", "Enter", shows="  1 Tarsis Halvorn")
    send("small80", ":", "Up", shows=":vessels_")
    send("small80", "C-u", "where Tar", "Tab", shows=":where Tarsis _")
    send("small80", "Escape", ":vess", "Tab", shows=":vessels _")
    tmux("send-keys", "-t", "small80", "Escape")
    # A one-character age is refused, and the screen says why and what to type.
    send("small80", "m", shows="(Enter answers, Esc closes)")
    send("small80", "Ana Lind", "Enter", shows="Enter crew's age")
    send("small80", "7", "Enter",
         shows='answer "7": refused, too short (2 to 38 characters): type 07')
    send("small80", "07", "Enter", shows='answer "07": accepted')
    # The function box's title does not leave room for the answer: it gets a row of its own,
    # and the keys line stays.
    shown = wait_for("small80", "> _   (Enter answers, Esc closes)")
    check("Enter function (Capt," in shown, "small80: function box:\n" + shown)
    keys_line("small80", 80)
    tmux("send-keys", "-t", "small80", "Escape", "q")
    ended_cleanly("small80", work)
    history = open(os.path.join(work, ".halvorn-sim_history"), errors="replace").read()
    check("vessels" in history, "the ':' line's commands are not kept in the history")


def forty_aboard(sim, work, root, width, height):
    """40 aboard: the roster fills the free rows and follows the selection to slot 20 and
    back."""
    name = "forty%d" % width
    start(name, sim, work, width, height, ("--root", root, "live", "Scenarios/forty.scn"))
    wait_for(name, "roster (40 aboard")
    keys_line(name, width)
    found, heading = roster(name)
    # Every row between the fixed lines serves the roster: title, status (up to 3 rows),
    # debug, ship, two headings, one vessel nearby (none here), the messages (4 or 6), the
    # prompt and the keys.
    fixed = 1 + 3 + 1 + 1 + 2 + 1 + (6 if height >= 40 else 4) + 2
    check(len(found) >= height - fixed, "%s: %d roster rows on %d lines:\n%s" %
          (name, len(found), height, screen(name)))
    check([s for s, _ in found] == list(range(len(found))), "%s: rows %s" % (name, found))
    shown = len(found)
    press(name, "2", 20)  # from slot 0
    wait_for(name, "Slot 20 Tech")
    found, heading = roster(name)
    check((20, True) in found, "%s: slot 20 selected but not shown:\n%s" % (name, screen(name)))
    check(len(found) == shown, "%s: the roster shrank to %d rows" % (name, len(found)))
    if shown <= 20:
        check(found[0][0] > 0 and "shown" in heading, "%s: no scroll: %s" % (name, heading))
    press(name, "1", 20)
    wait_for(name, "Slot 0 Tech")
    found, _ = roster(name)
    check(found[0] == (0, True), "%s: back at slot 0, rows %s" % (name, found[:3]))
    # The help view takes every row but its title and its keys line.
    shown = send(name, "?", shows="help | lines 1-%d of " % (height - 2))
    keys = [l for l in shown.split("\n") if l.strip()][-1]
    check("Esc" in keys and "close" in keys and len(keys) <= width,
          "%s: help keys %r" % (name, keys))
    send(name, "q", shows="roster (40 aboard")
    tmux("send-keys", "-t", name, "q")
    ended_cleanly(name, work)


def sim_time(name):
    """The simulated time in the title line, s."""
    found = re.search(r"\| time ([0-9.]+) s \|", rows(name)[0])
    check(found, "%s: no time in the title line:\n%s" % (name, screen(name)))
    return float(found.group(1))


def long_step(sim, work):
    """A long ':step' shows how far it is; Ctrl+C interrupts it and the console goes on, its
    world as the steps left it. Messages wrap at the screen's width."""
    name = "steps"
    start(name, sim, work, 80, 24)
    wait_for(name, "Welcome aboard")
    tmux("send-keys", "-t", name, ":step 100000000", "Enter")
    done = lambda: re.search(r"step (\d+) of 100000000 \(", screen(name))
    wait_until(done, name, "no progress of the long step")
    first = int(done().group(1))
    wait_until(lambda: done() and int(done().group(1)) > first, name, "the progress stands still")
    check("Ctrl+C interrupts" in screen(name), "%s: the progress does not say how to stop:\n%s"
          % (name, screen(name)))
    tmux("send-keys", "-t", name, "C-c")
    shown = wait_for(name, "error: interrupted (Ctrl+C) after ")
    ran = int(re.search(r"after (\d+) of 100000000 steps", shown).group(1))
    check(ran > first, "%s: interrupted after %d steps, %d were shown done" % (name, ran, first))
    check(" of 100000000 (" not in shown, name + ": the progress stays after the step:\n" + shown)
    # The console goes on from where the steps stopped: the clock runs on, commands answer.
    at = sim_time(name)
    check(at >= ran * 0.02 - 0.1, "%s: %d steps ran, the time says %.1f s" % (name, ran, at))
    wait_until(lambda: sim_time(name) > at + 0.2, name, "the console stopped after the step")
    send(name, ":vessels", "Enter", shows="  0 Halvorn Halvorn")
    # A hint longer than the screen's width wraps onto the next row, its end in view.
    shown = send(name, ":key halvorn E", "Enter", shows="the vessel: Halvorn)")
    check("  error: unknown vessel \"halvorn\" (did you mean \"Halvorn\"?" in shown and
          all(len(l) <= 80 for l in shown.split("\n")), name + ": the hint:\n" + shown)
    # From a docked Courier, the Halvorn it is docked to is nearby, at the Courier's port.
    send(name, ":create C Courier", "Enter", shows=": create C Courier")
    send(name, ":dock Halvorn 0 C 0", "Enter", shows=": dock Halvorn 0 C 0")
    send(name, "Tab", shows="focus C")
    wait_for(name, "   Halvorn (docked at airlock 1)  ")
    tmux("send-keys", "-t", name, "q")
    ended_cleanly(name, work)


def no_terminal(sim, work):
    """live with its output going to a file refuses at once, before taking the screen."""
    inner = ("TMPDIR={w}/tmp HOME={w} {sim} live > {w}/piped.out 2> {w}/piped.err; "
             "echo $? > {w}/piped.status; sleep 60").format(w=shlex.quote(work),
                                                            sim=shlex.quote(sim))
    tmux("new-session", "-d", "-s", "piped", "-x", "80", "-y", "24", "bash", "-c", inner)
    status = wait_file(os.path.join(work, "piped.status"), name="piped")
    err = open(os.path.join(work, "piped.err")).read()
    check(status == "2" and "halvorn-sim: error: live needs a terminal" in err,
          "live to a file: exit status %s, error %r" % (status, err))
    check("halvorn-sim live |" not in open(os.path.join(work, "piped.out")).read(),
          "live to a file drew its screen there")


def ended_cleanly(name, work):
    status = wait_file(os.path.join(work, name + ".status"), name=name)
    check(status == "0", "%s: exit status %s" % (name, status))
    after = wait_file(os.path.join(work, name + ".after"))
    before = open(os.path.join(work, name + ".before")).read().strip()
    check(before == after, "%s: the terminal settings were not given back" % name)
    shown = screen(name)
    check("halvorn-sim live |" not in shown, "%s: the live screen is still shown:\n%s" %
          (name, shown))
    check("halvorn-sim live ended" in shown, name + ": no closing line:\n" + shown)


def main():
    sim = os.path.abspath(sys.argv[1])
    check(shutil.which("tmux") is not None, "tmux is not installed (scripts/setup-deps.sh)")
    work = temp_folder("halvorn-live-")
    os.mkdir(os.path.join(work, "tmp"))
    root = os.path.join(work, "root")
    shutil.copytree(sys.argv[2], root, symlinks=True)
    with open(os.path.join(root, "Scenarios", "forty.scn"), "w") as f:
        f.write(FORTY)
    try:
        fit_80x24(sim, work)
        long_step(sim, work)
        no_terminal(sim, work)
        forty_aboard(sim, work, root, 80, 24)
        forty_aboard(sim, work, root, 160, 50)

        start("fly", sim, work, 120, 40)
        wait_for("fly", "Welcome aboard")
        wait_for("fly", "Oren Thale")
        shown = send("fly", "e", shows="EVA OK - ")
        check("left the ship" in shown, "no EVA notice:\n" + shown)
        wait_for("fly", "   Oren Thale  0.0 m")  # the crew vessel nearby, in the box
        send("fly", ":vessels", "Enter", shows="1 UMmu_Capt-Oren_Thale UMmu")
        send("fly", "Tab", shows="focus UMmu_Capt-Oren_Thale")
        # Walking keys go to the focused crew vessel: three steps forward leave the box.
        send("fly", "w", "w", "w", shows="   Oren Thale  2.0 m")
        send("fly", "Tab", shows="focus Halvorn")
        # Shift+2 through its character: the next airlock.
        send("fly", "@", shows="Halvorn: airlock 2, door open")
        # Speed and pause.
        send("fly", "+", shows="speed x2.00")
        send("fly", "Space", shows="PAUSED")
        send("fly", "Space", "-", shows="speed x1.00")
        # M: the input box becomes an input line.
        send("fly", "m", shows="(Enter answers, Esc closes)")
        send("fly", "Ana Lind", "Enter", shows='answer "Ana Lind": accepted')
        wait_for("fly", "age: _")  # the next box, for the age
        tmux("send-keys", "-t", "fly", "Escape")
        wait_until(lambda: "(Enter answers, Esc closes)" not in screen("fly"), "fly",
                   "Esc did not close the input box")
        # A save into the temporary root folder says once that the file goes with the session:
        # in the message lines, and on standard error once the screen is given back.
        notice = 'halvorn-sim: note: "Scenarios/live.scn" goes with this session'
        send("fly", ":save Scenarios/live.scn", "Enter", shows=notice)
        tmux("send-keys", "-t", "fly", ":save Scenarios/live.scn", "Enter")
        wait_until(lambda: screen("fly").count(": save Scenarios/live.scn") == 2, "fly",
                   "the second save does not show")
        check(screen("fly").count("halvorn-sim: note:") == 1,
              "fly: not one notice for two saves:\n" + screen("fly"))
        tmux("send-keys", "-t", "fly", "q")
        ended_cleanly("fly", work)
        check(screen("fly").count(notice) == 1,
              "fly: the notice is not on standard error once:\n" + screen("fly"))

        start("ctrlc", sim, work, 100, 30)
        wait_for("ctrlc", "Welcome aboard")
        tmux("send-keys", "-t", "ctrlc", "C-c")
        ended_cleanly("ctrlc", work)

        # The notice wraps at the width there is, every word of it in view.
        start("small", sim, work, 30, 8)
        shown = wait_for("small", "too small")
        words = " ".join(l.strip() for l in shown.split("\n") if l.strip())
        check("The terminal is too small for the live session: 30x8, it needs 80x24. "
              "Enlarge the window, or press q to quit." == words, "small: notice:\n" + shown)
        tmux("send-keys", "-t", "small", "q")
        status = wait_file(os.path.join(work, "small.status"))
        check(status == "0", "small: exit status " + status)

        check(not os.listdir(os.path.join(work, "tmp")),
              "temporary roots left: %s" % os.listdir(os.path.join(work, "tmp")))
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(work, ignore_errors=True)
    print("live: 80x24 and 160x50 layouts, roster scroll, help view, history, completion, "
          "refusals, EVA, command prompt, focus, a long step and its interruption, wrapped "
          "messages, a docked Courier, quit, no terminal and the small-terminal notice")


if __name__ == "__main__":
    main()
