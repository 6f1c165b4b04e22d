"""halvorn-sim without --root works on a temporary copy of the build's root folder: whatever
a session writes leaves the build's root folder exactly as it was, and the copy is gone after
every ending (quit, end of input, SIGINT, SIGTERM, SIGHUP). With --root the named folder is
used as it is.

usage: root_test.py HALVORN_SIM BUILD_ROOT"""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time

from simtools import check, fail, temp_folder

WRITES = "file write Config/UMMUIdConfig/stray.cfg stray\nsave Scenarios/mine.scn\n"


def fingerprint(folder):
    """Every path under the folder with its content's digest."""
    found = {}
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for name in dirs:
            found[os.path.relpath(os.path.join(top, name), folder) + "/"] = ""
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def copies(tmp):
    return [n for n in os.listdir(tmp) if n.startswith("halvorn-sim-")]


def run_to_end(sim, tmp, text):
    env = dict(os.environ, TMPDIR=tmp)
    done = subprocess.run([sim], input=text, capture_output=True, text=True, timeout=60, env=env)
    return done.returncode, done.stdout, done.stderr


def run_until_signal(sim, tmp, signo):
    env = dict(os.environ, TMPDIR=tmp)
    proc = subprocess.Popen([sim], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    try:
        proc.stdin.write(WRITES)
        proc.stdin.flush()
        # Wait until the session has written into its copy: it is then reading the next line.
        deadline = time.time() + 20
        while time.time() < deadline:
            made = copies(tmp)
            if made and os.path.exists(os.path.join(tmp, made[0], "Scenarios", "mine.scn")):
                break
            time.sleep(0.05)
        else:
            fail("the session never wrote into its temporary root (%s)" % copies(tmp))
        time.sleep(0.2)
        proc.send_signal(signo)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            fail("halvorn-sim did not end on signal %d" % signo)
        return proc.returncode
    finally:
        if proc.poll() is None:
            proc.kill()
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            try:
                stream.close()
            except (OSError, ValueError):
                pass


def main():
    sim, build_root = sys.argv[1], sys.argv[2]
    before = fingerprint(build_root)
    tmp = temp_folder("halvorn-roottest-")
    try:
        for ending, text in (("quit", WRITES + "quit\n"), ("exit", WRITES + "exit\n"),
                             ("end of input", WRITES)):
            status, out, err = run_to_end(sim, tmp, text)
            check(status == 0, "%s: exit status %d\n%s%s" % (ending, status, out, err))
            check(not copies(tmp), "%s: the temporary root was left behind: %s" %
                  (ending, copies(tmp)))
            check(fingerprint(build_root) == before, ending + ": the build's root folder changed")
        for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            status = run_until_signal(sim, tmp, signo)
            name = signal.Signals(signo).name
            check(status == -signo, "%s: exit status %s, expected death by the signal" %
                  (name, status))
            check(not copies(tmp), "%s: the temporary root was left behind: %s" %
                  (name, copies(tmp)))
            check(fingerprint(build_root) == before, name + ": the build's root folder changed")
        check(not os.listdir(tmp), "left in the temporary folder: %s" % os.listdir(tmp))

        # A root folder named with --root is the user's: used in place.
        mine = os.path.join(tmp, "mine")
        shutil.copytree(build_root, mine)
        done = subprocess.run([sim, "--root", mine], input=WRITES, capture_output=True,
                              text=True, timeout=60, env=dict(os.environ, TMPDIR=tmp))
        check(done.returncode == 0, "--root: exit status %d %s" % (done.returncode, done.stderr))
        check(os.path.isfile(os.path.join(mine, "Scenarios", "mine.scn")),
              "--root: the save did not land in the named folder")
        check(fingerprint(build_root) == before, "--root: the build's root folder changed")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("root: the build's root folder stayed as it was; every temporary copy is gone")


if __name__ == "__main__":
    main()
