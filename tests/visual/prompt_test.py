"""The interactive prompt, driven through tmux: Tab completes command and vessel names, Ctrl+C
drops the line being typed (the session goes on), the arrow keys recall earlier commands, also
those of an earlier session (the history is kept in $HOME). Every wait is bounded.

usage: prompt_test.py HALVORN_SIM"""
import os
import shutil
import sys

from sessions import screen, start_shell, tmux, wait_file, wait_for, wait_until
from simtools import check, temp_folder


def prompts(name):
    return screen(name).count("halvorn>")


def enter(name):
    """Enter, then wait for the next prompt: typing goes on only when the line editor reads."""
    before = prompts(name)
    tmux("send-keys", "-t", name, "Enter")
    wait_until(lambda: prompts(name) > before, name, "no new prompt after Enter", pause=0.05)


def main():
    sim = os.path.abspath(sys.argv[1])
    check(shutil.which("tmux") is not None, "tmux is not installed (scripts/setup-deps.sh)")
    work = temp_folder("halvorn-prompt-")
    os.mkdir(os.path.join(work, "tmp"))
    try:
        start_shell("one", sim, work)
        wait_for("one", "halvorn>")
        tmux("send-keys", "-t", "one", "crea", "Tab")
        wait_for("one", "halvorn> create")
        tmux("send-keys", "-t", "one", "Halvorn Halvorn")
        enter("one")
        tmux("send-keys", "-t", "one", "where Hal", "Tab")
        wait_for("one", "halvorn> where Halvorn")
        enter("one")
        wait_for("one", "0.000 0.000 0.000")
        before = prompts("one")
        tmux("send-keys", "-t", "one", "frobnicate", "C-c")
        wait_until(lambda: prompts("one") > before, "one", "Ctrl+C gave no fresh prompt",
                   pause=0.05)
        tmux("send-keys", "-t", "one", "vessels")
        enter("one")
        wait_for("one", "0 Halvorn Halvorn")
        check("unknown command" not in screen("one"),
              "the dropped line ran:\n" + screen("one"))
        tmux("send-keys", "-t", "one", "Up")
        enter("one")  # vessels again
        wait_until(lambda: screen("one").count("0 Halvorn Halvorn") >= 2, "one",
                   "Up did not recall the last command", seconds=10)
        tmux("send-keys", "-t", "one", "quit", "Enter")
        wait_file(os.path.join(work, "one.status"), name="one")
        check(os.path.isfile(os.path.join(work, ".halvorn-sim_history")), "no history kept")

        # A new session recalls the commands of the first.
        start_shell("two", sim, work)
        wait_for("two", "halvorn>")
        tmux("send-keys", "-t", "two", "Up", "Up")
        wait_for("two", "halvorn> vessels")
        tmux("send-keys", "-t", "two", "C-u", "quit", "Enter")
        status = wait_file(os.path.join(work, "two.status"), name="two")
        check(status == "0", "exit status " + status)
        check(not os.listdir(os.path.join(work, "tmp")), "temporary roots left")
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(work, ignore_errors=True)
    print("prompt: completion, Ctrl+C, history within and across sessions")


if __name__ == "__main__":
    main()
