"""--record with the live console, driven through tmux as a person would: keys to the ship and
to a crew vessel, Tab, an input box answered and one closed, a ':' command; the recording then
replays on a fresh temporary root and passes, reaching the same crew. Every wait is bounded.

usage: record_test.py HALVORN_SIM"""
import os
import shlex
import shutil
import subprocess
import sys

from sessions import screen, tmux, wait_file, wait_for, wait_until
from simtools import check, temp_folder


def main():
    sim = os.path.abspath(sys.argv[1])
    check(shutil.which("tmux") is not None, "tmux is not installed (scripts/setup-deps.sh)")
    work = temp_folder("halvorn-record-")
    os.mkdir(os.path.join(work, "tmp"))
    recording = os.path.join(work, "session.hsim")
    try:
        inner = ("cd {w}; TMPDIR={w}/tmp HOME={w} {sim} --record session.hsim live; "
                 "echo $? > {w}/rec.status; sleep 60").format(w=shlex.quote(work),
                                                              sim=shlex.quote(sim))
        tmux("new-session", "-d", "-s", "rec", "-x", "120", "-y", "40", "bash", "-c", inner)
        wait_for("rec", "Welcome aboard")
        tmux("send-keys", "-t", "rec", "2")
        wait_for("rec", " > 1 ")  # the second member selected
        tmux("send-keys", "-t", "rec", "e")
        wait_for("rec", "EVA OK - ")
        tmux("send-keys", "-t", "rec", "Tab")
        wait_for("rec", "focus UMmu_Ensign_Vasko")
        tmux("send-keys", "-t", "rec", "w", "w", "w")
        wait_for("rec", "   Ensign Vasko  2.0 m")
        tmux("send-keys", "-t", "rec", "Tab")
        wait_for("rec", "focus Halvorn")
        tmux("send-keys", "-t", "rec", "m")
        wait_for("rec", "(Enter answers, Esc closes)")
        tmux("send-keys", "-t", "rec", "Ana Lind", "Enter")
        wait_for("rec", 'answer "Ana Lind": accepted')
        wait_for("rec", "age: _")
        tmux("send-keys", "-t", "rec", "Escape")
        wait_until(lambda: "(Enter answers, Esc closes)" not in screen("rec"), "rec",
                   "Esc did not close the input box")
        tmux("send-keys", "-t", "rec", ":vessels", "Enter")
        wait_for("rec", "  1 UMmu_Ensign_Vasko UMmu")
        tmux("send-keys", "-t", "rec", "q")
        status = wait_file(os.path.join(work, "rec.status"), name="rec")
        check(status == "0", "live --record: exit status " + status)

        text = open(recording).read()
        for line in ("seed 0\ncreate Halvorn Halvorn\n", "\nkey Halvorn 2\nexpect-output 1\n",
                     "\nkey Halvorn E\nexpect-output 1\nkeyup Halvorn E\nexpect-output 0\n",
                     "\nfocus UMmu_Ensign_Vasko\n", "\nkey UMmu_Ensign_Vasko W\n",
                     "\nfocus Halvorn\n", "\nkey Halvorn M\n",
                     '\nanswer "Ana Lind"\nexpect-output accepted\n', "\nescape\n",
                     "\nvessels\nexpect-output 0 Halvorn Halvorn\n"
                     "expect-output 1 UMmu_Ensign_Vasko UMmu\n"):
            check(line in text, "the recording lacks %r; it holds:\n%s" % (line, text))
        check("\nstep " in text, "the recording holds no steps of the console's clock:\n" + text)

        # The replay, on a fresh temporary copy of the build's root folder.
        with open(recording, "a") as f:
            f.write("where UMmu_Ensign_Vasko in Halvorn\n")
        done = subprocess.run([sim, recording], cwd=work, capture_output=True, text=True,
                              timeout=120, env=dict(os.environ, TMPDIR=os.path.join(work, "tmp")))
        check(done.returncode == 0, "the replay exited %d:\n%s%s" %
              (done.returncode, done.stdout, done.stderr))
        tally = done.stdout.strip().split("\n")
        check(tally[-1].endswith(" passed, 0 failed") and not tally[-1].startswith("0 "),
              "the replay's tally: %r" % tally[-1])
        # Where the live console showed him: 2.0 m beyond the box, which ends at z 1232.
        check("81.000 -64.000 1234.000" in tally, "the replay's walk: %r" % tally)
        check(not os.listdir(os.path.join(work, "tmp")),
              "temporary roots left: %s" % os.listdir(os.path.join(work, "tmp")))
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(work, ignore_errors=True)
    print("record: the live console's keys, focus, boxes, ':' command and clock, replayed")


if __name__ == "__main__":
    main()
