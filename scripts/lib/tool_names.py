"""The tool's two builds as a launcher's version resource names them: its
Comments end with each name that is not the default, after its label."""

DEFAULTS = ("dpinst64.exe", "dpinst86.exe")
LABELS = ("64-bit tool: ", "32-bit tool: ")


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
