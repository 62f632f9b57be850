"""The words a launcher's version resource says of how it was built, its
Comments: composed here for the build, and read back here for
scripts/inspect and the Wine suite.

The Comments name each setting that differs from a launcher that exits
with 0, passes nothing on, writes Latin-1, runs as invoked and never waits,
as words joined by "; ", and end with each tool name that is not the
default, after its label. With nothing to name, the launcher has no
Comments.

python3 -m dplaunch_tools.settings.comments EXIT_STATUS FORWARD FILE_TEXT
LEVEL WAIT TOOL_64_FILE TOOL_86_FILE prints the version resource's line
for them (none where there is nothing to name): FORWARD is ON or OFF, and
each TOOL file holds that setting's value, as the tool_name module takes
it."""
import sys

from dplaunch_tools.settings.field_text import wide_literal
from dplaunch_tools.settings.tool_name import read_tool

DEFAULTS = ("dpinst64.exe", "dpinst86.exe")
LABELS = ("64-bit tool: ", "32-bit tool: ")
EXIT_STATUS_WORDS = {
    "tool": "exit status: tool",
    # Worded without the setup words that Windows looks for.
    "installer": "exit status: 0, 3010 or 1603",
}
FORWARD_WORDS = "arguments passed on"
UTF8_WORDS = "files and pipes: UTF-8"
WAIT_WORDS = {"after-failure": "waits for a key after a failure", "always": "waits for a key"}
TOOL_SETTINGS = ("DPLAUNCH_TOOL_64", "DPLAUNCH_TOOL_86")


def compose_words(exit_status, forward, file_text, level, wait):
    """The words that name the settings other than the tools."""
    words = []
    if exit_status in EXIT_STATUS_WORDS:
        words.append(EXIT_STATUS_WORDS[exit_status])
    if forward:
        words.append(FORWARD_WORDS)
    if file_text == "utf-8":
        words.append(UTF8_WORDS)
    if level != "asInvoker":
        words.append(f"execution level: {level}")
    if wait in WAIT_WORDS:
        words.append(WAIT_WORDS[wait])
    return words


def compose_value(words, tools):
    """The version resource's VALUE line for the Comments of WORDS and
    TOOLS, or "" where there is nothing to name. The tool names come last,
    after a label that no name can hold (Windows takes no ":" in one), so
    that a reader finds each name whole, whatever it holds; every letter of
    a name is escaped, so that quotes, backslashes and letters beyond ASCII
    arrive as given."""
    description = "; ".join(words)
    named = [
        label + wide_literal(tool)[2:-1]
        for label, tool, default in zip(LABELS, tools, DEFAULTS)
        if tool != default
    ]
    if named:
        if description:
            description += "; "
        return f'      VALUE "Comments", L"{description}{"; ".join(named)}"\n'
    if description:
        return f'      VALUE "Comments", "{description}"\n'
    return ""


def _first_label(comments):
    """Where the first label begins in COMMENTS, or its length."""
    found = [comments.find(label) for label in LABELS]
    return min([at for at in found if at >= 0], default=len(comments))


def read_setting_words(comments):
    """The words of COMMENTS that name the other settings, the tool names
    left out, so that no name can pass for one of them."""
    words = comments[: _first_label(comments)]
    return [word for word in words.split("; ") if word]


def read_tools(comments):
    """(the 64-bit tool, the 32-bit tool) as COMMENTS name them, each
    default where they name none. A name runs from its label to the next
    label or the end: Windows takes no ":" in a name, and each label holds
    one."""
    tools = list(DEFAULTS)
    for index, label in enumerate(LABELS):
        start = comments.find(label)
        if start < 0:
            continue
        start += len(label)
        end = len(comments)
        for other in LABELS:
            at = comments.find("; " + other, start)
            if at >= 0:
                end = min(end, at)
        tools[index] = comments[start:end]
    return tuple(tools)


def read_build_settings(comments):
    """(exit status, arguments passed on, file text, wait for a key) as
    COMMENTS name them."""
    words = read_setting_words(comments)
    status = "zero"
    for rule, rule_words in EXIT_STATUS_WORDS.items():
        if rule_words in words:
            status = rule
    file_text = "utf-8" if UTF8_WORDS in words else "latin1"
    wait = "never"
    for rule, rule_words in WAIT_WORDS.items():
        if rule_words in words:
            wait = rule
    return status, FORWARD_WORDS in words, file_text, wait


def main():
    if len(sys.argv) != 8 or sys.argv[2] not in ("ON", "OFF"):
        sys.exit(__doc__)
    exit_status, forward, file_text, level, wait = sys.argv[1:6]
    tools = [read_tool(variable, path) for variable, path in zip(TOOL_SETTINGS, sys.argv[6:8])]
    words = compose_words(exit_status, forward == "ON", file_text, level, wait)
    sys.stdout.write(compose_value(words, tools))


if __name__ == "__main__":
    main()
