"""Every setting of the launchers and every build of the tool they start, a
row each: what the configure checks and derives, what scripts/inspect and
the Wine suite read back, and what the tests and the guides hold to.

A setting's row holds its name, its kind (which its check follows), its
default and help, and its word in the release ZIP's name; what it gives a
launcher's Comments and its source is in the row of the rule it sets, of
which each launcher has five. A tool's row holds its setting, the label
its name follows in Comments, its default, its stand-in's file name in
the Wine suite, and the macros the launcher's source gets."""

import dataclasses


@dataclasses.dataclass(frozen=True)
class Setting:
    name: str
    # choice (one of CHOICES), switch (CMake's true and false words), text
    # (a version field's), url (http:// or https://, or empty), count (a
    # whole number of at least 1) or file (a file's path, or empty).
    kind: str
    default: str
    help: str
    choices: tuple = ()
    # The ZIP name's word where the value is not the default, with {value}
    # for it; "" for none.
    zip_word: str = ""


@dataclasses.dataclass(frozen=True)
class Tool:
    setting: str
    # The word size of the Windows it is started on.
    bits: int
    label: str
    default: str
    # The Wine suite's stand-in, which it copies under the tool's name.
    stand_in: str
    help: str
    # How the configure's line names it.
    said: str
    # Whether a package may lack it: empty, its default, means none.
    optional: bool = False


@dataclasses.dataclass(frozen=True)
class Rule:
    """One of the five rules a launcher is built with, and what each value
    gives it: the words of its Comments (none for a launcher that exits
    with 0, passes nothing on, writes Latin-1, runs as its caller and never
    waits) and its compile definition."""

    name: str
    words: dict
    definitions: dict


@dataclasses.dataclass(frozen=True)
class Launcher:
    """A shipped launcher: its file's name, and for each rule the setting it
    takes the value from, or the value it always has."""

    name: str
    settings: dict
    values: dict


LEVELS = ("asInvoker", "highestAvailable", "requireAdministrator")
WAITS = ("never", "after-failure", "always")

SETTINGS = (
    Setting(
        "DPLAUNCH_EXIT_STATUS",
        "choice",
        "zero",
        "The launcher's exit status: zero always; tool: the tool's exit code; installer: 0, "
        "3010 or 1603 from the tool's code; else, for both, the code of the failure that kept "
        "it from running",
        ("zero", "tool", "installer"),
        "-{value}",
    ),
    Setting(
        "DPLAUNCH_FORWARD_ARGUMENTS",
        "switch",
        "OFF",
        "Pass the launcher's arguments on to the tool, after its bare name, as given",
        zip_word="-forward",
    ),
    Setting(
        "DPLAUNCH_FILE_TEXT",
        "choice",
        "latin1",
        'What dplaunch.exe writes to files and pipes: latin1, a byte per UTF-16 unit, "?" '
        "beyond U+00FF; utf-8, every letter. A console gets UTF-16 either way",
        ("latin1", "utf-8"),
        "-utf8",
    ),
    Setting(
        "DPLAUNCH_EXECUTION_LEVEL",
        "choice",
        "requireAdministrator",
        "dplaunch.exe's requestedExecutionLevel: requireAdministrator asks for elevation when "
        "it starts, as from Explorer; asInvoker runs it with its caller's rights",
        LEVELS,
        "-{value}",
    ),
    Setting(
        "DPLAUNCH_WAIT_FOR_KEY",
        "choice",
        "after-failure",
        "When dplaunch.exe waits for a key before its console window closes, in a visible "
        "window of its own alone: never, after-failure or always",
        WAITS,
        "-wait-{value}",
    ),
    Setting(
        "DPLAUNCH_DEPLOY_EXECUTION_LEVEL",
        "choice",
        "asInvoker",
        "dplaunch-deploy.exe's requestedExecutionLevel",
        LEVELS,
        "-deploy-{value}",
    ),
    Setting(
        "DPLAUNCH_DEPLOY_WAIT_FOR_KEY",
        "choice",
        "never",
        "When dplaunch-deploy.exe waits for a key, as DPLAUNCH_WAIT_FOR_KEY says for "
        "dplaunch.exe",
        WAITS,
        "-deploy-wait-{value}",
    ),
    Setting(
        "DPLAUNCH_PRODUCT_NAME",
        "text",
        "",
        "ProductName and FileDescription, and the signature's program name (default: " "dplaunch)",
    ),
    Setting("DPLAUNCH_COMPANY_NAME", "text", "", "CompanyName, and the LegalCopyright holder"),
    Setting(
        "DPLAUNCH_LEGAL_COPYRIGHT",
        "text",
        "",
        "LegalCopyright (default: Copyright (c) DPLAUNCH_COMPANY_NAME, if given)",
    ),
    Setting(
        "DPLAUNCH_PRODUCT_URL",
        "url",
        "",
        "The signature's URL, which Windows shows as the publisher's link: http:// or https://",
    ),
    Setting(
        "DPLAUNCH_SIGN_CERT",
        "file",
        "",
        "PEM certificate (with its chain) to sign the launchers with; goes with "
        "DPLAUNCH_SIGN_KEY",
    ),
    Setting("DPLAUNCH_SIGN_KEY", "file", "", "PEM private key of DPLAUNCH_SIGN_CERT"),
    Setting(
        "DPLAUNCH_SIGN_PKCS12",
        "file",
        "",
        "PKCS#12 file to sign the launchers with; its password in DPLAUNCH_SIGN_PASSWORD at "
        "build time",
    ),
    Setting(
        "DPLAUNCH_SIGN_TIMESTAMP_URL",
        "url",
        "",
        "RFC 3161 time-stamping service for the signature: http:// or https://",
    ),
    Setting(
        "DPLAUNCH_SIGN_TIMESTAMP_SECONDS",
        "count",
        "60",
        "Seconds the time-stamping service has to answer, after which the build stops",
    ),
)

TOOLS = (
    Tool(
        "DPLAUNCH_TOOL_64",
        64,
        "64-bit tool: ",
        "dpinst64.exe",
        "dpinst64.exe",
        "The 64-bit tool: a file name, or a path relative to the launcher's folder "
        "(x64\\DPInst.exe)",
        "the 64-bit tool",
    ),
    Tool(
        "DPLAUNCH_TOOL_86",
        32,
        "32-bit tool: ",
        "dpinst86.exe",
        "dpinst86.exe",
        "The 32-bit tool: a file name, or a path relative to the launcher's folder "
        "(x86\\DPInst.exe)",
        "the 32-bit tool",
    ),
    # Started in place of the 64-bit tool on ARM64 Windows, where that one
    # would run emulated; none by default. The suite's Windows runs no
    # ARM64, so the 64-bit stand-in stands in for it in a package.
    Tool(
        "DPLAUNCH_TOOL_ARM64",
        64,
        "ARM64 tool: ",
        "",
        "dpinst64.exe",
        "The ARM64 tool, started in place of the 64-bit one on ARM64 Windows: a file name, or a "
        "path relative to the launcher's folder (arm64\\DPInst.exe); empty for none",
        "the ARM64 tool",
        optional=True,
    ),
)

RULES = (
    Rule(
        "exit_status",
        # Worded without the setup words that Windows looks for.
        {"tool": "exit status: tool", "installer": "exit status: 0, 3010 or 1603"},
        {
            "tool": "DPLAUNCH_EXIT_STATUS_RULE=kExitStatusTool",
            "installer": "DPLAUNCH_EXIT_STATUS_RULE=kExitStatusInstaller",
        },
    ),
    Rule("forward", {"ON": "arguments passed on"}, {"ON": "DPLAUNCH_FORWARD_ARGUMENTS"}),
    Rule(
        "file_text",
        {"utf-8": "files and pipes: UTF-8"},
        {"utf-8": "DPLAUNCH_FILE_TEXT_RULE=kFileTextUtf8"},
    ),
    Rule("level", {level: f"execution level: {level}" for level in LEVELS[1:]}, {}),
    Rule(
        "wait",
        {"after-failure": "waits for a key after a failure", "always": "waits for a key"},
        {
            "after-failure": "DPLAUNCH_KEY_WAIT_RULE=kKeyWaitAfterFailure",
            "always": "DPLAUNCH_KEY_WAIT_RULE=kKeyWaitAlways",
        },
    ),
)

LAUNCHERS = (
    Launcher(
        "dplaunch",
        {
            "exit_status": "DPLAUNCH_EXIT_STATUS",
            "forward": "DPLAUNCH_FORWARD_ARGUMENTS",
            "file_text": "DPLAUNCH_FILE_TEXT",
            "level": "DPLAUNCH_EXECUTION_LEVEL",
            "wait": "DPLAUNCH_WAIT_FOR_KEY",
        },
        {},
    ),
    # For unattended installs: it passes the tool's switches on, speaks the
    # installer convention and writes UTF-8 to the logs it is redirected
    # to, whatever the folder says.
    Launcher(
        "dplaunch-deploy",
        {"level": "DPLAUNCH_DEPLOY_EXECUTION_LEVEL", "wait": "DPLAUNCH_DEPLOY_WAIT_FOR_KEY"},
        {"exit_status": "installer", "forward": "ON", "file_text": "utf-8"},
    ),
)

# The values a Comments without a word of a rule stands for.
PLAIN = {
    "exit_status": "zero",
    "forward": "OFF",
    "file_text": "latin1",
    "level": "asInvoker",
    "wait": "never",
}
# The settings whose change leaves what the folder built as it is.
UNBUILT = {"DPLAUNCH_SIGN_TIMESTAMP_SECONDS"}


def names():
    """The name of each setting the table holds, the tools' among them."""
    return [row.name for row in SETTINGS] + [tool.setting for tool in TOOLS]


def find_setting(name):
    return next(row for row in SETTINGS if row.name == name)
