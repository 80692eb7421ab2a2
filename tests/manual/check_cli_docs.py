#!/usr/bin/env python3
"""Keeps the `corvel` command's help, its man page and the manual naming the same commands and options.

Usage: check_cli_docs.py CORVEL_TOOL MAN_PAGE MANUAL

The help (`corvel help`) is the reference: every command and option it lists must appear in the man page and in the
manual, and every option the man page lists must appear in the help. The tool must also accept each option under
the command the help lists it with, so that the help cannot go on naming an option the parser dropped or renamed.
Exits non-zero, naming each disagreement.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

tool, man_page, manual = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def mentions(text, word):
    """Whether text names the word (a command or option) whole, not as part of a longer one."""
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def help_commands(text):
    """{command: [options]} from the help: a command line is indented by two spaces, its continuation lines by more."""
    commands, current = {}, None
    for line in text.splitlines():
        match = re.match(r"  ([a-z][a-z-]*)\b", line)
        if match:
            current = match.group(1)
            commands.setdefault(current, [])
        if current is not None:
            commands[current] += [o for o in OPTION.findall(line) if o not in commands[current]]
    return commands


def troff_text(text):
    """The man page as a reader sees it: escaped hyphens and font changes undone."""
    return re.sub(r"\\f[BIRP]", "", text.replace("\\-", "-"))


with tempfile.TemporaryDirectory(prefix="corvel-cli-docs-") as scratch:
    # Whatever the tool creates (user preset folders) goes to a scratch home, never the real one.
    home = pathlib.Path(scratch)
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_DATA_DIRS=str(home / "share"))

    def run(*words):
        return subprocess.run([str(tool), *words], cwd=home, env=env, capture_output=True, text=True, timeout=120)

    shown = run("help")
    check(shown.returncode == 0 and shown.stdout.strip(), f"corvel help: exit {shown.returncode}, {shown.stderr.strip()}")
    commands = help_commands(shown.stdout)
    check(commands, "corvel help lists no command")
    help_options = {o for options in commands.values() for o in options}

    man = troff_text(man_page.read_text())
    guide = manual.read_text()
    man_commands = set(re.findall(r"^\.B corvel ([a-z][a-z-]*)", man, re.M))

    for command in commands:
        check(mentions(man, "corvel " + command), f"the man page lacks the command {command}, which corvel help lists")
        check(mentions(guide, "corvel " + command), f"the manual lacks the command {command}, which corvel help lists")
    for option in sorted(help_options):
        under = ", ".join(c for c, options in commands.items() if option in options)
        check(mentions(man, option), f"the man page lacks {option}, which corvel help lists under {under}")
        check(mentions(guide, option), f"the manual lacks {option}, which corvel help lists under {under}")

    for command in sorted(man_commands - set(commands)):
        check(False, f"the man page shows the command {command}, which corvel help does not list")
    for option in sorted(set(OPTION.findall(man)) - help_options):
        check(False, f"the man page lists {option}, which corvel help does not")

    # The parser must know what the help promises. An option given without its value stops at the parser, so no
    # render runs; a control option no command knows shows what the parser says of an unknown one.
    for command, options in commands.items():
        control = run(command, "--no-such-option")
        check("unknown option" in control.stderr,
              f"corvel {command} --no-such-option was not refused as an unknown option ({control.stderr.strip()}), "
              "so this check cannot tell which options the tool knows")
        for option in options:
            result = run(command, option)
            check("unknown" not in result.stderr, f"corvel help lists {option} under {command}, but the tool says: {result.stderr.strip()}")

print("cli docs:", "failed" if failures else
      f"{len(commands)} commands and {len(help_options)} options agree between the help, the man page and the manual")
sys.exit(1 if failures else 0)
