"""The words a launcher's version resource says of how it was built, its
Comments: composed here for the build, and read back here for
scripts/inspect and the Wine suite.

The Comments name each rule of the settings table that differs from a
launcher that exits with 0, passes nothing on, writes Latin-1, runs as
invoked and never waits, as words joined by "; ", and end with each tool
name that is not the default, after its label. With nothing to name, the
launcher has no Comments."""

from dplaunch_tools.settings import table
from dplaunch_tools.settings.field_text import wide_literal

DEFAULTS = tuple(tool.default for tool in table.TOOLS if not tool.optional)
LABELS = tuple(tool.label for tool in table.TOOLS)


def compose_words(rules):
    """The words that name RULES, {rule: value}, other than the tools."""
    return [rule.words[rules[rule.name]] for rule in table.RULES if rules[rule.name] in rule.words]


def compose_value(words, tools):
    """The version resource's VALUE line for the Comments of WORDS and
    TOOLS, {tool's setting: path}, or "" where there is nothing to name.
    The tool names come last, after a label that no name can hold (Windows
    takes no ":" in one), so that a reader finds each name whole, whatever
    it holds; every letter of a name is escaped, so that quotes,
    backslashes and letters beyond ASCII arrive as given."""
    description = "; ".join(words)
    named = [
        tool.label + wide_literal(tools[tool.setting])[2:-1]
        for tool in table.TOOLS
        if tools.get(tool.setting, tool.default) != tool.default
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
    """{tool's setting: its path} as COMMENTS name them, each default where
    they name none, and an optional tool they do not name left out. A name
    runs from its label to the next label or the end: Windows takes no ":"
    in a name, and each label holds one."""
    tools = {}
    for tool in table.TOOLS:
        start = comments.find(tool.label)
        if start < 0:
            if not tool.optional:
                tools[tool.setting] = tool.default
            continue
        start += len(tool.label)
        end = len(comments)
        for other in LABELS:
            at = comments.find("; " + other, start)
            if at >= 0:
                end = min(end, at)
        tools[tool.setting] = comments[start:end]
    return tools


def read_build_settings(comments):
    """{rule: value} of the settings table's rules, as COMMENTS name them;
    each rule they do not name has the value that no word stands for."""
    words = read_setting_words(comments)
    rules = dict(table.PLAIN)
    for rule in table.RULES:
        for value, rule_words in rule.words.items():
            if rule_words in words:
                rules[rule.name] = value
    return rules
