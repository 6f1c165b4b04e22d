"""Interruptions and first steps, driven as a person would: at the prompt (through tmux) a
command that names no vessel in an empty world says how to make one, and Ctrl+C during a long
step ends the step and gives the prompt back; piped input ends on SIGTERM in the middle of a
long step, its temporary root removed; `live` loads a scenario from outside the root folder,
named by a path relative to where it started. Every wait is bounded.

usage: interrupt_test.py HALVORN_SIM"""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import time

from sessions import screen, start_shell, tmux, wait_file, wait_for, wait_until
from simtools import check, fail, temp_folder

SCENARIO = """BEGIN_SHIPS
Outsider:Halvorn
  STATUS Orbiting Earth
  RPOS 0 0 0
  RVEL 0 0 0
END
END_SHIPS
"""
LONG_STEP = "step 100000000"  # hours of steps: only an interruption ends it in time


def prompts(name):
    return screen(name).count("halvorn>")


def enter(name, line):
    before = prompts(name)
    tmux("send-keys", "-t", name, line, "Enter")
    wait_until(lambda: prompts(name) > before, name, "no new prompt after " + line, pause=0.05)


def temporary_roots(tmp):
    return [n for n in os.listdir(tmp) if n.startswith("halvorn-sim-")]


def prompt_session(sim, work):
    start_shell("prompt", sim, work)
    wait_for("prompt", "halvorn>")
    enter("prompt", "hud")
    wait_for("prompt", "the world holds no vessel yet (create Halvorn Halvorn")
    enter("prompt", "create Halvorn Halvorn")
    tmux("send-keys", "-t", "prompt", LONG_STEP, "Enter")
    time.sleep(0.5)  # well into the steps
    before = prompts("prompt")
    tmux("send-keys", "-t", "prompt", "C-c")
    wait_until(lambda: prompts("prompt") > before, "prompt", "Ctrl+C did not end the step")
    text = wait_for("prompt", "error: interrupted (Ctrl+C) after ")
    check("of 100000000 steps" in text, "the interruption does not say how far:\n" + text)
    enter("prompt", "vessels")
    wait_for("prompt", "0 Halvorn Halvorn")
    tmux("send-keys", "-t", "prompt", "quit", "Enter")
    status = wait_file(os.path.join(work, "prompt.status"), name="prompt")
    check(status == "2", "exit status %s after an interrupted command, expected 2" % status)


def piped_session(sim, work):
    tmp = os.path.join(work, "tmp")
    proc = subprocess.Popen([sim], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=dict(os.environ, TMPDIR=tmp))
    try:
        proc.stdin.write("create Halvorn Halvorn\n" + LONG_STEP + "\n")
        proc.stdin.flush()
        deadline = time.time() + 20
        while not temporary_roots(tmp) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)  # well into the steps
        proc.send_signal(signal.SIGTERM)
        try:
            _, err = proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            fail("SIGTERM did not end a long step")
        check(proc.returncode == -signal.SIGTERM,
              "exit status %s, expected death by SIGTERM" % proc.returncode)
        check("<stdin>:2: error: stopped by a signal after " in err, "stderr: " + err)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()


def live_session(sim, work):
    with open(os.path.join(work, "outside.scn"), "w") as f:
        f.write(SCENARIO)
    inner = ("cd {w} && TMPDIR={w}/tmp HOME={w} {sim} live outside.scn; echo $? > {w}/live.status;"
             " sleep 60").format(w=shlex.quote(work), sim=shlex.quote(sim))
    tmux("new-session", "-d", "-s", "live", "-x", "100", "-y", "30", "bash", "-c", inner)
    wait_for("live", "focus Outsider")
    tmux("send-keys", "-t", "live", "q")
    status = wait_file(os.path.join(work, "live.status"), name="live")
    check(status == "0", "live: exit status " + status)


def main():
    sim = os.path.abspath(sys.argv[1])
    live = len(sys.argv) > 2 and sys.argv[2] == "live"
    check(shutil.which("tmux") is not None, "tmux is not installed (scripts/setup-deps.sh)")
    work = temp_folder("halvorn-interrupt-")
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    try:
        prompt_session(sim, work)
        check(not temporary_roots(tmp), "the prompt left its temporary root")
        piped_session(sim, work)
        check(not temporary_roots(tmp), "SIGTERM during a step left the temporary root")
        if live:
            live_session(sim, work)
            check(not temporary_roots(tmp), "live left its temporary root")
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(work, ignore_errors=True)
    print("interrupt: hints in an empty world, Ctrl+C and SIGTERM during a step" +
          (", live from outside the root" if live else ""))


if __name__ == "__main__":
    main()
