"""python3 -m dplaunch_tools.settings.configure VALUES RESULTS GENERATED: the
configure's one check of the launchers' settings, against their rows in
the settings table. VALUES is a folder that holds, for each setting the
cache has, a file named after it with its value as CMake wrote it; a
setting without one has its default. RESULTS gets what the build needs, as
CMake to include: each setting declared in the cache with its default and
help, each refusal in the one-line form of the configure, and what the
settings make of the launchers (their Comments, compile definitions,
execution level and wait, the version resource's author's fields, the
signature's credentials, the ZIP's words and what the configure says).
GENERATED gets tool_names.h, the tools' paths and command names for the
launchers' source, written only when it changes.

With --headers-only, for a tree that builds the unit tests: GENERATED
gets tool_names.h and default_tools.h, the tools as a launcher built with
the default names has them, and RESULTS nothing."""

import hashlib
import os
import re
import sys

from dplaunch_tools.settings import comments, field_text, table, tool_name

# What CMake takes for false; any other value is true.
FALSE_WORDS = {"", "0", "OFF", "NO", "FALSE", "N", "IGNORE", "NOTFOUND"}
SWITCH_WORDS = {"ON", "OFF", "TRUE", "FALSE", "YES", "NO", "1", "0"}
LABEL = "[a-z0-9]([a-z0-9-]*[a-z0-9])?"
HOST = rf"({LABEL}(\.{LABEL})*|\[[0-9a-f:.]+\])"
URL = re.compile(rf"https?://{HOST}(:[0-9]+)?([/?#][!-~]*)?")
COPYRIGHT_PREFIX = "Copyright (c) "
DEFAULT_COPYRIGHT = "Copyright (c) 2026 the dplaunch developers. MIT License."
DEFAULT_DESCRIPTION = "dplaunch: starts the dpinst build that suits the running Windows"


def is_true(value):
    return value.upper() not in FALSE_WORDS and not value.upper().endswith("-NOTFOUND")


def check_choice(name, value, choices):
    if value in choices:
        return None
    return f"{name} is '{value}'; it must be {', '.join(choices[:-1])} or {choices[-1]}"


def check_switch(name, value):
    if value.upper() in SWITCH_WORDS:
        return None
    return f"{name} is '{value}'; it must be ON or OFF (or TRUE/FALSE, YES/NO, 1/0)"


def check_url(name, value):
    """Empty, or an http:// or https:// URL with a host, in printable ASCII
    without blanks, and no user name before the host, which would let a
    link read as another site's."""
    url = value.lower()
    reasons = []
    if re.match(r"https?://[^/?#]*@", url):
        reasons.append(
            f"{name} is '{value}'; it must not hold a user name or password before its "
            "host, which makes a link read as another site's"
        )
    if url and not URL.fullmatch(url):
        reasons.append(
            f"{name} is '{value}'; it must be an https:// or http:// URL with a host, in "
            "printable ASCII without blanks"
        )
    return reasons


def check_count(name, value):
    """A whole number of at least 1, without leading zeros, which would
    read as another number to some readers."""
    leading = re.fullmatch(r"0+([1-9][0-9]*)", value)
    if leading:
        return f"{name} is '{value}'; write it without leading zeros, as {leading.group(1)}"
    if not re.fullmatch(r"[1-9][0-9]*", value):
        return f"{name} is '{value}'; it must be a whole number of at least 1"
    return None


def read_values(folder):
    """{setting: value} of the files in FOLDER; a value that is no UTF-8
    keeps its bytes as surrogates, for its check to refuse."""
    values = {}
    for entry in os.listdir(folder):
        if entry.endswith(".txt"):
            with open(os.path.join(folder, entry), "rb") as stream:
                values[entry[:-4]] = stream.read().decode("utf-8", "surrogateescape")
    return values


class Results:
    """What the check makes of the settings, as the CMake it writes."""

    def __init__(self):
        self.lines = []
        self.refused = []
        self.said = []
        self.values = {}

    def refuse(self, settings, reason):
        self.refused.append(reason)
        self.lines.append(f"dplaunch_refuse({quote(';'.join(settings))} {quote(reason)})")

    def set(self, variable, *values):
        self.values[variable] = list(values)
        self.lines.append(f"set({variable}{''.join(' ' + quote(value) for value in values)})")


def quote(text):
    """TEXT as a CMake bracket argument, which holds any text as it stands."""
    equals = "="
    while f"]{equals}]" in text:
        equals += "="
    return f"[{equals}[{text}]{equals}]"


def declare(results, row, kind, default, help_text):
    results.lines.append(f"set({row} {quote(default)} CACHE {kind} {quote(help_text)})")


def compose_branding(values, results):
    """The version resource's author's fields, as VALUE lines, and the
    signature's program name."""
    lines = []

    def field(fields, name, text, derived=None):
        reason = field_text.find_fault(name, text, derived)
        if reason:
            results.refuse([name], reason)
            return
        for each in fields:
            lines.append(f'      VALUE "{each}", {field_text.wide_literal(text)}\n')

    company = values["DPLAUNCH_COMPANY_NAME"]
    copyright_text = values["DPLAUNCH_LEGAL_COPYRIGHT"]
    product = values["DPLAUNCH_PRODUCT_NAME"]
    if company:
        field(["CompanyName"], "DPLAUNCH_COMPANY_NAME", company)
    if copyright_text:
        field(["LegalCopyright"], "DPLAUNCH_LEGAL_COPYRIGHT", copyright_text)
    elif company:
        derived = ("LegalCopyright", "DPLAUNCH_LEGAL_COPYRIGHT", COPYRIGHT_PREFIX)
        field(["LegalCopyright"], "DPLAUNCH_COMPANY_NAME", COPYRIGHT_PREFIX + company, derived)
    else:
        field(["LegalCopyright"], "DPLAUNCH_LEGAL_COPYRIGHT", DEFAULT_COPYRIGHT)
    if product:
        field(["FileDescription", "ProductName"], "DPLAUNCH_PRODUCT_NAME", product)
        signed_name = product
    else:
        lines.append(f'      VALUE "FileDescription", "{DEFAULT_DESCRIPTION}"\n')
        lines.append('      VALUE "ProductName", "dplaunch"\n')
        signed_name = "dplaunch"
    return "".join(lines), signed_name


def compose_signing(values, results, said):
    """The signing tool's credentials and the files they name, each
    refused where it is no file."""
    cert, key, pkcs12 = (values[f"DPLAUNCH_SIGN_{part}"] for part in ("CERT", "KEY", "PKCS12"))
    files, credentials = [], []
    if is_true(pkcs12) and (is_true(cert) or is_true(key)):
        results.refuse(
            ["DPLAUNCH_SIGN_PKCS12", "DPLAUNCH_SIGN_CERT", "DPLAUNCH_SIGN_KEY"],
            "Sign with DPLAUNCH_SIGN_PKCS12 or with DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, "
            "not both",
        )
    elif is_true(pkcs12):
        files, credentials = ["DPLAUNCH_SIGN_PKCS12"], ["-pkcs12", pkcs12]
    elif is_true(cert) and is_true(key):
        files = ["DPLAUNCH_SIGN_CERT", "DPLAUNCH_SIGN_KEY"]
        credentials = ["-certs", cert, "-key", key]
    elif is_true(cert) or is_true(key):
        results.refuse(
            ["DPLAUNCH_SIGN_CERT", "DPLAUNCH_SIGN_KEY"],
            "DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both",
        )
    elif is_true(values["DPLAUNCH_SIGN_TIMESTAMP_URL"]):
        results.refuse(
            ["DPLAUNCH_SIGN_TIMESTAMP_URL"],
            "DPLAUNCH_SIGN_TIMESTAMP_URL needs DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, or "
            "DPLAUNCH_SIGN_PKCS12",
        )
    # Taken, as the folder may be given its signing files later, but said:
    # the URL lives in the signature alone.
    if is_true(values["DPLAUNCH_PRODUCT_URL"]) and not files:
        said.append(
            (
                "NOTICE",
                "dplaunch: DPLAUNCH_PRODUCT_URL goes into the signature alone, and this "
                "folder signs nothing: give DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, or "
                "DPLAUNCH_SIGN_PKCS12",
            )
        )
    for name in files:
        if not os.path.isfile(values[name]):
            results.refuse([name], f"{name}: no such file: {values[name]}")
    return files, credentials


def launcher_rules(launcher, values):
    """{rule: value} that LAUNCHER is built with."""
    rules = dict(launcher.values)
    for rule, setting in launcher.settings.items():
        value = values[setting]
        if table.find_setting(setting).kind == "switch":
            value = "ON" if is_true(value) else "OFF"
        rules[rule] = value
    return rules


def compose_launcher(launcher, values, tools, results):
    rules = launcher_rules(launcher, values)
    words = comments.compose_words(rules)
    definitions = [
        rule.definitions[rules[rule.name]]
        for rule in table.RULES
        if rules[rule.name] in rule.definitions
    ]
    variable = f"dplaunch_launcher_{launcher.name.replace('-', '_')}"
    results.set(f"{variable}_comments", comments.compose_value(words, tools))
    results.set(f"{variable}_definitions", *definitions)
    results.set(f"{variable}_level", rules["level"])
    results.set(f"{variable}_wait", rules["wait"])


def zip_words(values, tools, signed):
    """The ZIP name's words, for the settings that are not the default."""
    words = ""
    for row in table.SETTINGS:
        value = values[row.name]
        default = row.default
        if row.kind == "switch":
            value, default = is_true(value), is_true(default)
        if row.zip_word and value != default:
            words += row.zip_word.format(value=values[row.name])
    # As tool names would not keep a file name readable, a build that names
    # other tools gets the start of their digest, which still tells two
    # builds apart.
    if any(tools[tool.setting] != tool.default for tool in table.TOOLS):
        paths = "\n".join(tools[tool.setting] for tool in table.TOOLS if tools[tool.setting])
        words += f"-tools-{hashlib.sha256(paths.encode('utf-8')).hexdigest()[:8]}"
    # A signed release holds other bytes than an unsigned one.
    if signed:
        words += "-signed"
    return words


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as stream:
            if stream.read() == text:
                return
    with open(path, "w", encoding="utf-8") as stream:
        stream.write(text)


def tool_names_header(tools):
    lines = ["// Written by the configure from the settings table's tools.\n"]
    for tool in table.TOOLS:
        path = tools.get(tool.setting, tool.default)
        # A tool the package lacks gets no macro: the launcher is built
        # without what would start it.
        if not path:
            continue
        lines.append(f"#define {tool.setting}_PATH {field_text.wide_literal(path)}\n")
        lines.append(
            f"#define {tool.setting}_COMMAND {field_text.wide_literal(command_name(path))}\n"
        )
    return "".join(lines)


def command_name(path):
    """The name the tool's command line starts with: the path's last part,
    in quotes where it holds a blank."""
    name = path.rsplit("\\", 1)[-1]
    return f'"{name}"' if " " in name else name


def default_tools_header():
    entries = ", ".join(
        f"{{{field_text.wide_literal(tool.default)}, "
        f"{field_text.wide_literal(command_name(tool.default))}}}"
        for tool in table.TOOLS
        if not tool.optional
    )
    return (
        "// Written by the configure from the settings table: the tools a launcher\n"
        "// built with the default names starts.\n"
        "#ifndef DPLAUNCH_TESTS_DEFAULT_TOOLS_H\n#define DPLAUNCH_TESTS_DEFAULT_TOOLS_H\n\n"
        '#include "package_tools.h"\n\n'
        f"inline constexpr PackageTools kDefaultTools = {{{entries}}};\n\n#endif\n"
    )


def check(values, results):
    """The settings' values checked and composed into RESULTS; the tools'
    paths, with "\\" between their parts."""
    said = []
    for row in table.SETTINGS:
        value = values[row.name]
        if row.kind == "choice":
            results.lines.append(
                f"set_property(CACHE {row.name} PROPERTY STRINGS {' '.join(row.choices)})"
            )
            reasons = [check_choice(row.name, value, row.choices)]
        elif row.kind == "switch":
            reasons = [check_switch(row.name, value)]
        elif row.kind == "url":
            reasons = check_url(row.name, value)
        elif row.kind == "count":
            reasons = [check_count(row.name, value)]
        else:
            reasons = []
        for reason in reasons:
            if reason:
                results.refuse([row.name], reason)
    tools = {}
    for tool in table.TOOLS:
        text = values[tool.setting].replace("/", "\\")
        if tool.optional and text == "":
            tools[tool.setting] = text
            continue
        if not field_text.is_utf8_text(text):
            reason = f"{tool.setting} is not UTF-8 text"
        else:
            reason = tool_name.find_fault(tool.setting, text)
        if reason:
            results.refuse([tool.setting], reason)
        tools[tool.setting] = text
    branding, signed_name = compose_branding(values, results)
    files, credentials = compose_signing(values, results, said)
    # The signing tool is looked for even where a setting was refused, so
    # that the run names every refusal.
    results.set("dplaunch_sign_files", *files)
    results.set("dplaunch_sign_credentials", *credentials)
    if results.refused:
        return tools
    for tool in table.TOOLS:
        if tools[tool.setting] != tool.default:
            said.append(
                (
                    "STATUS",
                    f"dplaunch: {tool.said} is {tools[tool.setting]}, whose exit code "
                    "dplaunch-deploy.exe reads as DPInst's (0xWWXXYYZZ): for another installer, "
                    "see docs/building.md",
                )
            )
    for launcher in table.LAUNCHERS:
        compose_launcher(launcher, values, tools, results)
    results.set("dplaunch_rc_branding", branding)
    results.set("dplaunch_signed_name", signed_name)
    results.set("dplaunch_zip_suffix", zip_words(values, tools, bool(credentials)))
    for tool in table.TOOLS:
        results.set(f"{tool.setting}_PATH", tools[tool.setting])
        results.set(f"dplaunch_stand_in_{tool.bits}", tool.stand_in)
    # Whatever was made under other settings is no build of these.
    release = "".join(
        f"{name}={values[name]}\n" for name in sorted(values) if name not in table.UNBUILT
    )
    results.set("dplaunch_release_settings", release)
    # Said once the configure is taken, each line as it stands.
    results.said = said
    results.lines.append("function(dplaunch_say_settings)")
    results.lines += [f"  message({kind} {quote(text)})" for kind, text in said]
    results.lines.append("endfunction()")
    return tools


def main():
    arguments = sys.argv[1:]
    headers_only = arguments[:1] == ["--headers-only"]
    if headers_only:
        arguments = arguments[1:]
    if len(arguments) != 3:
        sys.exit(__doc__)
    folder, results_path, generated = arguments
    os.makedirs(generated, exist_ok=True)
    if headers_only:
        defaults = {tool.setting: tool.default for tool in table.TOOLS}
        write_if_changed(os.path.join(generated, "tool_names.h"), tool_names_header(defaults))
        write_if_changed(os.path.join(generated, "default_tools.h"), default_tools_header())
        return
    results, tools = compose(read_values(folder))
    if not results.refused:
        write_if_changed(os.path.join(generated, "tool_names.h"), tool_names_header(tools))
    with open(results_path, "w", encoding="utf-8") as stream:
        stream.write("\n".join(results.lines) + "\n")


def compose(given):
    """The Results of the check of GIVEN, {setting: its value as CMake
    wrote it}, and the tools' paths; a setting not given has its default."""
    values = {}
    results = Results()
    results.lines.append("# Written by the configure from the settings table; made anew each time.")
    for row in table.SETTINGS:
        kind = {"switch": "BOOL", "file": "FILEPATH"}.get(row.kind, "STRING")
        declare(results, row.name, kind, row.default, row.help)
        value = given.get(row.name, row.default)
        # A file given relative to where CMake runs, as the cache keeps it.
        if row.kind == "file" and value and not os.path.isabs(value):
            value = os.path.abspath(value)
        values[row.name] = value
    for tool in table.TOOLS:
        declare(results, tool.setting, "STRING", tool.default, tool.help)
        values[tool.setting] = given.get(tool.setting, tool.default)
    values["CMAKE_BUILD_TYPE"] = given.get("CMAKE_BUILD_TYPE", "")
    return results, check(values, results)


if __name__ == "__main__":
    main()
