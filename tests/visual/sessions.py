"""Sessions of halvorn-sim in tmux windows, for the tests that drive its terminal side as a
person would: send keys, read the screen, wait (bounded) for what must appear."""

import os
import shlex
import subprocess
import time

from simtools import fail

SOCKET = "halvorn-sim-test-%d" % os.getpid()


def tmux(*args, check_status=True):
    done = subprocess.run(["tmux", "-L", SOCKET, *args], capture_output=True, text=True,
                          timeout=20)
    if check_status and done.returncode != 0:
        fail("tmux %s: %s" % (" ".join(args), done.stderr))
    return done.stdout


def screen(name):
    return tmux("capture-pane", "-p", "-t", name)


def wait_until(condition, name, what, seconds=20, pause=0.1):
    """Waits until condition() holds; fails with `what` and the screen of window `name`."""
    deadline = time.time() + seconds
    while not condition():
        if time.time() > deadline:
            fail("%s:\n%s" % (what, screen(name)))
        time.sleep(pause)


def wait_for(name, text, seconds=20):
    wait_until(lambda: text in screen(name), name, "%r never appeared; the screen shows" % text,
               seconds)
    return screen(name)


def wait_file(path, seconds=20, name=None):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(path) and open(path).read().strip():
            return open(path).read().strip()
        time.sleep(0.1)
    fail("the session did not end: no %s\n%s" % (path, screen(name) if name else ""))


def start_shell(name, sim, work, width=120, height=40):
    """Starts an interactive halvorn-sim (no script) in a tmux window."""
    inner = ("TMPDIR={w}/tmp HOME={w} {sim}; echo $? > {w}/{n}.status; sleep 60").format(
        w=shlex.quote(work), n=name, sim=shlex.quote(sim))
    tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height), "bash", "-c", inner)
