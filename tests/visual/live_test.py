"""The live session, driven through tmux as a person would: the welcome text on the screen,
E sends a member on EVA and the status line says so, ':' runs a halvorn-sim command, Tab moves
the focus, q and Ctrl+C quit with the terminal given back (its settings as before), and a
terminal that is too small is told so. Every wait is bounded.

usage: live_test.py HALVORN_SIM"""
import os
import shlex
import shutil
import sys

from sessions import screen, tmux, wait_file, wait_for, wait_until
from simtools import check, temp_folder


def start(name, sim, work, width, height):
    """Starts halvorn-sim live in a tmux window; the shell notes the terminal settings before
    and after, and the exit status."""
    inner = ("stty -g > {w}/{n}.before; TMPDIR={w}/tmp HOME={w} {sim} live; "
             "echo $? > {w}/{n}.status; stty -g > {w}/{n}.after; sleep 60").format(
                 w=shlex.quote(work), n=name, sim=shlex.quote(sim))
    tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height), "bash", "-c", inner)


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
    try:
        start("fly", sim, work, 120, 40)
        wait_for("fly", "Welcome aboard")
        wait_for("fly", "Oren Thale")
        tmux("send-keys", "-t", "fly", "e")
        shown = wait_for("fly", "EVA OK - ")
        check("left the ship" in shown, "no EVA notice:\n" + shown)
        wait_for("fly", "   Oren Thale  0.0 m")  # the crew vessel nearby, in the box
        tmux("send-keys", "-t", "fly", ":vessels", "Enter")
        wait_for("fly", "1 UMmu_Capt-Oren_Thale UMmu")
        tmux("send-keys", "-t", "fly", "Tab")
        wait_for("fly", "focus UMmu_Capt-Oren_Thale")
        # Walking keys go to the focused crew vessel: three steps forward leave the box.
        tmux("send-keys", "-t", "fly", "w", "w", "w")
        wait_for("fly", "   Oren Thale  2.0 m")
        tmux("send-keys", "-t", "fly", "Tab")
        wait_for("fly", "focus Halvorn")
        # Shift+2 through its character: the next airlock.
        tmux("send-keys", "-t", "fly", "@")
        wait_for("fly", "Halvorn: airlock 2, door open")
        # Speed and pause.
        tmux("send-keys", "-t", "fly", "+")
        wait_for("fly", "speed x2.00")
        tmux("send-keys", "-t", "fly", "Space")
        wait_for("fly", "PAUSED")
        tmux("send-keys", "-t", "fly", "Space", "-")
        wait_for("fly", "speed x1.00")
        # M: the input box becomes an input line.
        tmux("send-keys", "-t", "fly", "m")
        wait_for("fly", "(Enter answers, Esc closes)")
        tmux("send-keys", "-t", "fly", "Ana Lind", "Enter")
        wait_for("fly", 'answer "Ana Lind": accepted')
        wait_for("fly", "age: _")  # the next box, for the age
        tmux("send-keys", "-t", "fly", "Escape")
        wait_until(lambda: "(Enter answers, Esc closes)" not in screen("fly"), "fly",
                   "Esc did not close the input box")
        tmux("send-keys", "-t", "fly", "q")
        ended_cleanly("fly", work)

        start("ctrlc", sim, work, 100, 30)
        wait_for("ctrlc", "Welcome aboard")
        tmux("send-keys", "-t", "ctrlc", "C-c")
        ended_cleanly("ctrlc", work)

        start("small", sim, work, 60, 12)
        wait_for("small", "too small")
        tmux("send-keys", "-t", "small", "q")
        status = wait_file(os.path.join(work, "small.status"))
        check(status == "0", "small: exit status " + status)

        check(not os.listdir(os.path.join(work, "tmp")),
              "temporary roots left: %s" % os.listdir(os.path.join(work, "tmp")))
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(work, ignore_errors=True)
    print("live: welcome, EVA, command prompt, focus, quit and the small-terminal notice")


if __name__ == "__main__":
    main()
