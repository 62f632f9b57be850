"""Every build setting checked at configure time against its whole value: for
each setting, the values it takes and the values it refuses, on the Windows
preset and on the host presets, each refusal naming the setting and what it
takes. Run with the source tree and a work folder:
setting_checks_test.py SOURCE WORK."""

import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import unittest

from dplaunch_tools.settings import configure as configure_step
from dplaunch_tools.settings import table

SOURCE = ""
WORK = ""


def repeat(count, text):
    return text * count


# (name, preset, cache arguments, what the refusal says, or None when the
# value is taken, or ("taken", what the configure says)). Paths under WORK
# are made by the test: "KEYS/..."
SWITCH_ROWS = [
    (f"{variable} {value!r}", preset, [f"-D{variable}={value}"], refusal)
    for variable, preset in (
        ("DPLAUNCH_FORWARD_ARGUMENTS", "windows-release"),
        ("DPLAUNCH_WERROR", "windows-release"),
        ("BUILD_TESTING", "windows-release"),
        ("DPLAUNCH_WERROR", "host-tests"),
        ("DPLAUNCH_SANITIZE", "host-tests"),
        ("DPLAUNCH_FUZZ", "host-tests"),
        ("BUILD_TESTING", "host-tests"),
    )
    for value, refusal in (
        ("OF", "is 'OF'; it must be ON or OFF"),
        ("0ff", "is '0ff'; it must be ON or OFF"),
        ("XOFF", "is 'XOFF'; it must be ON or OFF"),
        ("NOTON", "is 'NOTON'; it must be ON or OFF"),
        ("ONN", "is 'ONN'; it must be ON or OFF"),
        ("maybe", "is 'maybe'; it must be ON or OFF"),
        ("disabled", "is 'disabled'; it must be ON or OFF"),
    )
]
SWITCH_ROWS += [
    (f"{variable} {value!r} taken", preset, [f"-D{variable}={value}"], None)
    for variable, preset, value in (
        ("DPLAUNCH_FORWARD_ARGUMENTS", "windows-release", "yes"),
        ("DPLAUNCH_FORWARD_ARGUMENTS", "windows-release", "No"),
        ("DPLAUNCH_FORWARD_ARGUMENTS", "windows-release", "TRUE"),
        ("DPLAUNCH_FORWARD_ARGUMENTS", "windows-release", "1"),
        ("DPLAUNCH_WERROR", "windows-release", "false"),
        ("BUILD_TESTING", "windows-release", "Off"),
        ("DPLAUNCH_SANITIZE", "host-tests", "on"),
        ("DPLAUNCH_FUZZ", "host-tests", "OFF"),
        ("DPLAUNCH_WERROR", "host-tests", "0"),
    )
]

CHOICE_ROWS = [
    (
        "execution level asAdmin",
        ["-DDPLAUNCH_EXECUTION_LEVEL=asAdmin"],
        "DPLAUNCH_EXECUTION_LEVEL is 'asAdmin'; it must be asInvoker, highestAvailable or "
        "requireAdministrator",
    ),
    (
        "execution level in other case",
        ["-DDPLAUNCH_EXECUTION_LEVEL=asinvoker"],
        "DPLAUNCH_EXECUTION_LEVEL is 'asinvoker'",
    ),
    (
        "execution level with more",
        ["-DDPLAUNCH_EXECUTION_LEVEL=asInvokerX"],
        "DPLAUNCH_EXECUTION_LEVEL is 'asInvokerX'",
    ),
    ("execution level empty", ["-DDPLAUNCH_EXECUTION_LEVEL="], "DPLAUNCH_EXECUTION_LEVEL is ''"),
    ("execution level taken", ["-DDPLAUNCH_EXECUTION_LEVEL=highestAvailable"], None),
    (
        "deploy execution level requireadministrator",
        ["-DDPLAUNCH_DEPLOY_EXECUTION_LEVEL=requireadministrator"],
        "DPLAUNCH_DEPLOY_EXECUTION_LEVEL is 'requireadministrator'; it must be asInvoker, "
        "highestAvailable or requireAdministrator",
    ),
    (
        "deploy execution level empty",
        ["-DDPLAUNCH_DEPLOY_EXECUTION_LEVEL="],
        "DPLAUNCH_DEPLOY_EXECUTION_LEVEL is ''",
    ),
    (
        "deploy execution level taken",
        ["-DDPLAUNCH_DEPLOY_EXECUTION_LEVEL=requireAdministrator"],
        None,
    ),
    (
        "wait for key on",
        ["-DDPLAUNCH_WAIT_FOR_KEY=ON"],
        "DPLAUNCH_WAIT_FOR_KEY is 'ON'; it must be never, after-failure or always",
    ),
    (
        "wait for key in other words",
        ["-DDPLAUNCH_WAIT_FOR_KEY=after a failure"],
        "DPLAUNCH_WAIT_FOR_KEY is 'after a failure'",
    ),
    (
        "wait for key with more",
        ["-DDPLAUNCH_WAIT_FOR_KEY=nevermore"],
        "DPLAUNCH_WAIT_FOR_KEY is 'nevermore'",
    ),
    ("wait for key empty", ["-DDPLAUNCH_WAIT_FOR_KEY="], "DPLAUNCH_WAIT_FOR_KEY is ''"),
    ("wait for key taken", ["-DDPLAUNCH_WAIT_FOR_KEY=always"], None),
    (
        "deploy wait for key Never",
        ["-DDPLAUNCH_DEPLOY_WAIT_FOR_KEY=Never"],
        "DPLAUNCH_DEPLOY_WAIT_FOR_KEY is 'Never'; it must be never, after-failure or always",
    ),
    ("deploy wait for key taken", ["-DDPLAUNCH_DEPLOY_WAIT_FOR_KEY=after-failure"], None),
    (
        "exit status always",
        ["-DDPLAUNCH_EXIT_STATUS=always"],
        "DPLAUNCH_EXIT_STATUS is 'always'; it must be zero, tool or installer",
    ),
    ("exit status with more", ["-DDPLAUNCH_EXIT_STATUS=tools"], "DPLAUNCH_EXIT_STATUS is 'tools'"),
    ("exit status taken", ["-DDPLAUNCH_EXIT_STATUS=installer"], None),
    (
        "file text utf-16",
        ["-DDPLAUNCH_FILE_TEXT=utf-16"],
        "DPLAUNCH_FILE_TEXT is 'utf-16'; it must be latin1 or utf-8",
    ),
    ("file text utf8", ["-DDPLAUNCH_FILE_TEXT=utf8"], "DPLAUNCH_FILE_TEXT is 'utf8'"),
    ("file text taken", ["-DDPLAUNCH_FILE_TEXT=utf-8"], None),
]

URL_REFUSAL = "; it must be an https:// or http:// URL with a host"
URL_ROWS = (
    [
        (
            f"product URL {url!r}",
            ["-DDPLAUNCH_PRODUCT_URL=" + url],
            f"DPLAUNCH_PRODUCT_URL is '{url}'{URL_REFUSAL}",
        )
        for url in (
            "javascript:alert(1)",
            "javascript:alert(1)//https://x.example/",
            "file:///etc/passwd",
            "ftp://x.example/",
            "https://",
            "https:x.example",
            "https://-x.example/",
            "https://x-.example/",
            "https://x.-y.example/",
            "https://x.example:port/",
            "not-a-url",
            " https://x.example/",
            "https://x.example/a b",
            "https://x.example/\u00e9",
        )
    ]
    + [
        (
            f"product URL {url!r}",
            ["-DDPLAUNCH_PRODUCT_URL=" + url],
            f"DPLAUNCH_PRODUCT_URL is '{url}'; it must not hold a user name or password before its "
            "host, which makes a link read as another site's",
        )
        for url in (
            "https://contoso.example@evil.example/",
            "https://user:secret@drivers.contoso.example/",
            "http://@x.example",
        )
    ]
    + [
        (f"product URL {url!r} taken", ["-DDPLAUNCH_PRODUCT_URL=" + url], None)
        for url in (
            "HTTPS://Drivers.Contoso.example:8443/a/b?c=d#e",
            "http://192.0.2.7",
            "https://[2001:db8::1]/drivers",
            "https://x-y.example/",
            "https://x.example",
            "https://x.example/a@b",
            "https://x.example/?mail=a@b",
        )
    ]
)

UNSIGNED_URL_NOTE = (
    "dplaunch: DPLAUNCH_PRODUCT_URL goes into the signature alone, and this folder signs "
    "nothing: give DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, or DPLAUNCH_SIGN_PKCS12"
)
URL_ROWS += [
    (
        "product URL without signing: said to go nowhere",
        ["-DDPLAUNCH_PRODUCT_URL=https://x.example/"],
        ("said", UNSIGNED_URL_NOTE),
    ),
    (
        "product URL with signing: nothing said",
        [
            "-DDPLAUNCH_PRODUCT_URL=https://x.example/",
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
        ],
        None,
    ),
    (
        "product URL with signing: nothing said, PKCS#12",
        ["-DDPLAUNCH_PRODUCT_URL=https://x.example/", "-DDPLAUNCH_SIGN_PKCS12=KEYS/signer.key"],
        None,
    ),
]

TEXT_REFUSAL = "a character that breaks a line or changes how the text around it reads"
REFUSED_CHARACTERS = [
    0x01,
    0x09,
    0x0A,
    0x1F,
    0x7F,
    0x80,
    0x85,
    0x9F,
    0x2028,
    0x2029,
    0x202A,
    0x202B,
    0x202C,
    0x202D,
    0x202E,
    0x2066,
    0x2067,
    0x2068,
    0x2069,
]
TAKEN_TEXTS = [
    ("a Persian name with U+200C", "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645"),
    ("an emoji joined by U+200D", "\U0001F468\u200d\U0001F4BB Tools"),
    ("Hebrew and Arabic letters", "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"),
    ("the marks U+200E and U+200F", "Contoso\u200e \u05d0\u200f"),
    ("the neighbours of the refused", "x\u00a0\u2027\u202f\u2065\u206ax"),
    ("blanks inside", "Contoso \u00a0 \u3000Ltd."),
    ("256 units", repeat(256, "n")),
    ("128 letters beyond U+FFFF", repeat(128, "\U0001F600")),
]
TEXT_ROWS = (
    [
        (
            f"{variable} with U+{code:04X}",
            [f"-D{variable}=A{chr(code)}B"],
            f"{variable} holds U+{code:04X}, {TEXT_REFUSAL}",
        )
        for variable in (
            "DPLAUNCH_PRODUCT_NAME",
            "DPLAUNCH_COMPANY_NAME",
            "DPLAUNCH_LEGAL_COPYRIGHT",
        )
        for code in REFUSED_CHARACTERS
    ]
    + [
        (f"{variable}: {name}", [f"-D{variable}={text}"], None)
        for variable in (
            "DPLAUNCH_PRODUCT_NAME",
            "DPLAUNCH_COMPANY_NAME",
            "DPLAUNCH_LEGAL_COPYRIGHT",
        )
        for name, text in TAKEN_TEXTS
        if not (variable == "DPLAUNCH_COMPANY_NAME" and len(text.encode("utf-16-le")) > 2 * 242)
    ]
    + [
        (
            f"{variable} {name}",
            [f"-D{variable}={text}"],
            f"{variable} {said}",
        )
        for variable in (
            "DPLAUNCH_PRODUCT_NAME",
            "DPLAUNCH_COMPANY_NAME",
            "DPLAUNCH_LEGAL_COPYRIGHT",
        )
        for name, text, said in (
            ("of one blank", " ", "is blanks alone; give a name, or leave it empty"),
            ("of blanks alone", " \u00a0\u3000 ", "is blanks alone"),
            ("with a blank before", " Contoso", "begins with a blank, which nobody sees"),
            ("with a no-break space before", "\u00a0Contoso", "begins with a blank"),
            # CMake drops blanks of ASCII at the end of a -D value itself.
            (
                "with a no-break space after",
                "Contoso\u00a0",
                "ends with a blank, which nobody sees",
            ),
            ("with an ideographic space after", "Contoso\u3000", "ends with a blank"),
        )
    ]
    + [
        (
            "a product name of 257 units",
            ["-DDPLAUNCH_PRODUCT_NAME=" + repeat(257, "n")],
            "DPLAUNCH_PRODUCT_NAME has 257 UTF-16 units; at most 256 fit a version field",
        ),
        (
            "a product name of 258 units in pairs",
            ["-DDPLAUNCH_PRODUCT_NAME=" + repeat(129, "\U0001F600")],
            "DPLAUNCH_PRODUCT_NAME has 258 UTF-16 units",
        ),
        (
            "a copyright of 300 units",
            ["-DDPLAUNCH_LEGAL_COPYRIGHT=" + repeat(300, "c")],
            "DPLAUNCH_LEGAL_COPYRIGHT has 300 UTF-16 units",
        ),
        ("a company name of 242 units", ["-DDPLAUNCH_COMPANY_NAME=" + repeat(242, "n")], None),
        (
            "a company name of 250 units",
            ["-DDPLAUNCH_COMPANY_NAME=" + repeat(250, "n")],
            "DPLAUNCH_COMPANY_NAME has 250 UTF-16 units; LegalCopyright, made of it as "
            '"Copyright (c) DPLAUNCH_COMPANY_NAME" where DPLAUNCH_LEGAL_COPYRIGHT is not given, '
            "would have 264, and at most 256 fit a version field: give DPLAUNCH_LEGAL_COPYRIGHT, "
            "or a shorter DPLAUNCH_COMPANY_NAME",
        ),
        (
            "a company name of 250 units with a copyright of its own",
            ["-DDPLAUNCH_COMPANY_NAME=" + repeat(250, "n"), "-DDPLAUNCH_LEGAL_COPYRIGHT=Contoso"],
            None,
        ),
        (
            "a company name that is no UTF-8",
            ["-DDPLAUNCH_COMPANY_NAME=Caf\udce9"],
            "DPLAUNCH_COMPANY_NAME is not UTF-8 text",
        ),
    ]
)

SIGNING_ROWS = [
    (
        "a signing tool that is not there",
        [
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
            "-DDPLAUNCH_OSSLSIGNCODE=/nope/osslsigncode",
        ],
        "DPLAUNCH_OSSLSIGNCODE is '/nope/osslsigncode'; it must be osslsigncode, a program that "
        "runs: 'osslsigncode --version' gave 'No such file or directory'",
    ),
    (
        "a signing tool that cannot run",
        [
            "-DDPLAUNCH_SIGN_PKCS12=KEYS/signer.key",
            "-DDPLAUNCH_OSSLSIGNCODE=KEYS/signer.pem",
        ],
        "DPLAUNCH_OSSLSIGNCODE is 'KEYS/signer.pem'; it must be osslsigncode, a program that "
        "runs: 'osslsigncode --version' gave 'Permission denied'",
    ),
    (
        "a signing tool that fails",
        ["-DDPLAUNCH_SIGN_PKCS12=KEYS/signer.key", "-DDPLAUNCH_OSSLSIGNCODE=/bin/false"],
        "DPLAUNCH_OSSLSIGNCODE is '/bin/false'; it must be osslsigncode, a program that runs: "
        "'osslsigncode --version' gave '1'",
    ),
    (
        "a time-stamp URL without credentials",
        ["-DDPLAUNCH_SIGN_TIMESTAMP_URL=https://tsa.example/"],
        "DPLAUNCH_SIGN_TIMESTAMP_URL needs DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, or "
        "DPLAUNCH_SIGN_PKCS12",
    ),
    (
        "a time-stamp URL that is none",
        [
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
            "-DDPLAUNCH_SIGN_TIMESTAMP_URL=not a url",
        ],
        "DPLAUNCH_SIGN_TIMESTAMP_URL is 'not a url'" + URL_REFUSAL,
    ),
    (
        "a time-stamp URL of another kind",
        [
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
            "-DDPLAUNCH_SIGN_TIMESTAMP_URL=javascript:alert(1)//https://x.example/",
        ],
        "DPLAUNCH_SIGN_TIMESTAMP_URL is 'javascript:alert(1)//https://x.example/'",
    ),
    (
        "a missing certificate",
        ["-DDPLAUNCH_SIGN_CERT=KEYS/absent.pem", "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key"],
        "DPLAUNCH_SIGN_CERT: no such file: KEYS/absent.pem",
    ),
    (
        "a missing key",
        ["-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem", "-DDPLAUNCH_SIGN_KEY=KEYS/absent.key"],
        "DPLAUNCH_SIGN_KEY: no such file: KEYS/absent.key",
    ),
    (
        "a missing PKCS#12 file",
        ["-DDPLAUNCH_SIGN_PKCS12=KEYS/absent.p12"],
        "DPLAUNCH_SIGN_PKCS12: no such file: KEYS/absent.p12",
    ),
    (
        "a folder as the certificate",
        ["-DDPLAUNCH_SIGN_CERT=KEYS/folder", "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key"],
        "DPLAUNCH_SIGN_CERT: no such file: KEYS/folder",
    ),
    (
        "a folder as the key",
        ["-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem", "-DDPLAUNCH_SIGN_KEY=KEYS/folder"],
        "DPLAUNCH_SIGN_KEY: no such file: KEYS/folder",
    ),
    (
        "a folder as the PKCS#12 file",
        ["-DDPLAUNCH_SIGN_PKCS12=KEYS/folder"],
        "DPLAUNCH_SIGN_PKCS12: no such file: KEYS/folder",
    ),
    (
        "a key alone",
        ["-DDPLAUNCH_SIGN_KEY=KEYS/signer.key"],
        "DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both",
    ),
    (
        "a certificate alone",
        ["-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem"],
        "DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both",
    ),
    (
        "PKCS#12 and PEM together",
        ["-DDPLAUNCH_SIGN_PKCS12=KEYS/signer.key", "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem"],
        "Sign with DPLAUNCH_SIGN_PKCS12 or with DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, not both",
    ),
    (
        "PEM files taken",
        [
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
            "-DDPLAUNCH_SIGN_TIMESTAMP_URL=http://127.0.0.1:8080/",
        ],
        None,
    ),
    (
        "signing with a first Python that lacks the signing modules",
        [
            "-DPython3_EXECUTABLE=KEYS/bare-python",
            "-DDPLAUNCH_SIGN_CERT=KEYS/signer.pem",
            "-DDPLAUNCH_SIGN_KEY=KEYS/signer.key",
        ],
        (
            "taken",
            "Signing with /usr/bin/python3: KEYS/bare-python lacks asn1crypto or cryptography",
        ),
    ),
    (
        "the tests without the 64-bit compiler",
        ["-DBUILD_TESTING=ON", "-DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent"],
        "install Debian's g++-mingw-w64-x86-64",
    ),
]

COUNT_ROWS = [
    (f"fuzz runs {value!r}", "host-fuzz", [f"-DDPLAUNCH_FUZZ_RUNS={value}"], refusal)
    for value, refusal in (
        ("0", "DPLAUNCH_FUZZ_RUNS is '0'; it must be a whole number of at least 1"),
        ("-1", "DPLAUNCH_FUZZ_RUNS is '-1'; it must be"),
        ("010", "DPLAUNCH_FUZZ_RUNS is '010'; write it without leading zeros, as 10"),
        ("1e5", "DPLAUNCH_FUZZ_RUNS is '1e5'; it must be"),
        ("10x", "DPLAUNCH_FUZZ_RUNS is '10x'; it must be"),
        ("x10", "DPLAUNCH_FUZZ_RUNS is 'x10'; it must be"),
        ("", "DPLAUNCH_FUZZ_RUNS is ''; it must be"),
        ("1", None),
        ("250000", None),
    )
]

COUNT_ROWS += [
    (
        f"time-stamp limit {value!r}",
        "windows-release",
        [f"-DDPLAUNCH_SIGN_TIMESTAMP_SECONDS={value}"],
        refusal,
    )
    for value, refusal in (
        ("0", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '0'; it must be a whole number of at least 1"),
        ("", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is ''; it must be"),
        ("1.5", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '1.5'; it must be"),
        ("60s", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '60s'; it must be"),
        ("030", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '030'; write it without leading zeros, as 30"),
        ("00", "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '00'; it must be a whole number of at least 1"),
        ("30", None),
    )
]

# The tool names: (row name, value of DPLAUNCH_TOOL_64, what the refusal
# says, or None when the value is taken).
LONGEST_TOOL = "x\\" + "a" * 250 + ".exe"
TOOL_VALUES = [
    ("empty", "", "DPLAUNCH_TOOL_64 is empty; give the tool's file name"),
    ("a drive", "C:\\tools\\dpinst64.exe", "DPLAUNCH_TOOL_64 names a drive"),
    ("a drive, relative", "C:dpinst64.exe", "DPLAUNCH_TOOL_64 names a drive"),
    ("a leading backslash", "\\x64\\DPInst.exe", "DPLAUNCH_TOOL_64 begins with a separator"),
    ("a leading slash", "/x64/DPInst.exe", "DPLAUNCH_TOOL_64 begins with a separator"),
    ("a share", "\\\\server\\DPInst.exe", "DPLAUNCH_TOOL_64 begins with a separator"),
    ("a .. part", "..\\dpinst64.exe", "DPLAUNCH_TOOL_64 has a '..' part"),
    ("a .. part after /", "x64/../../DPInst.exe", "DPLAUNCH_TOOL_64 has a '..' part"),
    ("a . part", "x64\\.\\DPInst.exe", "DPLAUNCH_TOOL_64 has a '.' part"),
    ("an empty part", "x64\\\\DPInst.exe", "DPLAUNCH_TOOL_64 has an empty part"),
    ("a separator at the end", "x64\\", "DPLAUNCH_TOOL_64 has an empty part"),
    (
        "a tab",
        "dpinst\t64.exe",
        "DPLAUNCH_TOOL_64 holds U+0009, a control character, which Windows takes in no file name",
    ),
    ("a control", "dpinst\x0164.exe", "DPLAUNCH_TOOL_64 holds U+0001, a control character, "),
    ("a C1 control", "dpinst\u008564.exe", "DPLAUNCH_TOOL_64 holds U+0085, a character that"),
    ("a bidi override", "dpinst\u202e46.exe", "DPLAUNCH_TOOL_64 holds U+202E, a character that"),
    ("a line separator", "dpinst\u202864.exe", "DPLAUNCH_TOOL_64 holds U+2028, a character that"),
    (
        "a part ending in a dot",
        "x64.\\DPInst.exe",
        "DPLAUNCH_TOOL_64 has a part that ends in a dot",
    ),
    (
        "a part ending in a blank",
        "x64 /DPInst.exe",
        "DPLAUNCH_TOOL_64 has a part that ends in a blank",
    ),
    ("a name ending in a dot", "dpinst64.exe.", "DPLAUNCH_TOOL_64 has a part that ends in a dot"),
    ("a part beginning with a blank", " dpinst64.exe", "has a part that begins with a blank"),
    ("the device CON", "CON.exe", "DPLAUNCH_TOOL_64 has the part 'CON.exe', which Windows takes"),
    ("the device aux as a folder", "x64\\aux\\DPInst.exe", "has the part 'aux', which Windows"),
    ("the device com1", "com1.exe", "DPLAUNCH_TOOL_64 has the part 'com1.exe'"),
    (
        "the device LPT9 with a blank",
        "LPT9 .tar.exe",
        "DPLAUNCH_TOOL_64 has the part 'LPT9 .tar.exe'",
    ),
    ("the device NUL", "x64/NUL", "DPLAUNCH_TOOL_64 has the part 'NUL'"),
    ("the device PRN", "PRN.exe", "DPLAUNCH_TOOL_64 has the part 'PRN.exe'"),
    ("the device AUX", "AUX.exe", "DPLAUNCH_TOOL_64 has the part 'AUX.exe'"),
    ("the device COM9", "COM9.exe", "DPLAUNCH_TOOL_64 has the part 'COM9.exe'"),
    ("the device lpt1", "lpt1.exe", "DPLAUNCH_TOOL_64 has the part 'lpt1.exe'"),
    ("the device COM0", "COM0.exe", "DPLAUNCH_TOOL_64 has the part 'COM0.exe', which Windows"),
    ("the device lpt0", "lpt0.exe", "DPLAUNCH_TOOL_64 has the part 'lpt0.exe', which Windows"),
    ("the device CONIN$", "CONIN$.exe", "DPLAUNCH_TOOL_64 has the part 'CONIN$.exe', which"),
    ("the device conout$ as a folder", "conout$\\DPInst.exe", "has the part 'conout$', which"),
    ("the device COM\u00b9", "COM\u00b9.exe", "DPLAUNCH_TOOL_64 has the part 'COM\u00b9.exe'"),
    ("the device com\u00b2", "com\u00b2.exe", "DPLAUNCH_TOOL_64 has the part 'com\u00b2.exe'"),
    ("the device LPT\u00b3", "LPT\u00b3.exe", "DPLAUNCH_TOOL_64 has the part 'LPT\u00b3.exe'"),
    (
        "no .exe",
        "dpinst64",
        "DPLAUNCH_TOOL_64 does not end in .exe; the launcher starts .exe programs alone, not "
        "scripts or documents",
    ),
    ("a script", "tool.bat", "DPLAUNCH_TOOL_64 does not end in .exe"),
    ("another extension", "dpinst64.com", "DPLAUNCH_TOOL_64 does not end in .exe"),
    (".exe inside", "dpinst64.exe.txt", "DPLAUNCH_TOOL_64 does not end in .exe"),
    ("a part too long", "a" * 252 + ".exe", "DPLAUNCH_TOOL_64 has a part of 256 UTF-16 units"),
    (
        "one unit too long",
        "x\\" + "a" * 251 + ".exe",
        "DPLAUNCH_TOOL_64 has 257 UTF-16 units; at most 256 keep the tool's path under 260",
    ),
    ("no UTF-8", "dpinst\udcff64.exe", "DPLAUNCH_TOOL_64 is not UTF-8 text"),
    *(
        (f"the character {character}", f"dp{character}inst64.exe", f"holds '{character}', which")
        for character in '"<>|?*'
    ),
    ("a colon past the drive", "x64:DPInst.exe", "DPLAUNCH_TOOL_64 holds ':', which Windows"),
    ("the longest", LONGEST_TOOL, None),
    ("another name", "dpinst-amd64.exe", None),
    (
        "a subfolder with /",
        "x64/DPInst.exe",
        (
            "said",
            "dplaunch: the 64-bit tool is x64\\DPInst.exe, whose exit code dplaunch-deploy.exe "
            "reads as DPInst's (0xWWXXYYZZ): for another installer, see docs/building.md",
        ),
    ),
    ("two folders deep", "Vendor\\x64\\DPInst.exe", None),
    ("blanks", "64 Bit Driver Installer.exe", None),
    ("a folder with a blank", "My Tools\\dpinst64.exe", None),
    ("Cyrillic", "Установщик_x64.exe", None),
    ("EXE in capitals", "DPINST64.EXE", None),
    ("names like devices", "COM10\\CONSOLE.exe", None),
    ("a port numbered by another superscript", "COM\u2074.exe", None),
]
# For each name of the taken ones: the path and command name the launchers
# are built with.
TOOL_BUILT = {
    "the longest": (LONGEST_TOOL, LONGEST_TOOL.rsplit("\\", 1)[1]),
    "another name": ("dpinst-amd64.exe", "dpinst-amd64.exe"),
    "a subfolder with /": ("x64\\DPInst.exe", "DPInst.exe"),
    "two folders deep": ("Vendor\\x64\\DPInst.exe", "DPInst.exe"),
    "blanks": ("64 Bit Driver Installer.exe", '"64 Bit Driver Installer.exe"'),
    "a folder with a blank": ("My Tools\\dpinst64.exe", "dpinst64.exe"),
    "Cyrillic": ("Установщик_x64.exe", "Установщик_x64.exe"),
    "EXE in capitals": ("DPINST64.EXE", "DPINST64.EXE"),
    "names like devices": ("COM10\\CONSOLE.exe", "CONSOLE.exe"),
    "a port numbered by another superscript": ("COM\u2074.exe", "COM\u2074.exe"),
}
TOOL_ROWS = [
    (f"64-bit tool: {name}", [f"-DDPLAUNCH_TOOL_64={value}"], refusal)
    for name, value, refusal in TOOL_VALUES
] + [
    (
        "32-bit tool: a .. part",
        ["-DDPLAUNCH_TOOL_86=..\\dpinst86.exe"],
        "DPLAUNCH_TOOL_86 has a '..' part",
    ),
    (
        "32-bit tool: a subfolder, said",
        ["-DDPLAUNCH_TOOL_86=x86/DPInst.exe"],
        ("said", "dplaunch: the 32-bit tool is x86\\DPInst.exe"),
    ),
    # The ARM64 tool: none by default, and given, checked as the others.
    ("ARM64 tool: none", ["-DDPLAUNCH_TOOL_ARM64="], None),
    (
        "ARM64 tool: a subfolder, said",
        ["-DDPLAUNCH_TOOL_ARM64=arm64\\DPInst.exe"],
        ("said", "dplaunch: the ARM64 tool is arm64\\DPInst.exe, whose exit code"),
    ),
    ("ARM64 tool: blanks", ["-DDPLAUNCH_TOOL_ARM64=ARM64 Driver Installer.exe"], None),
    (
        "ARM64 tool: the device PRN",
        ["-DDPLAUNCH_TOOL_ARM64=PRN.exe"],
        "DPLAUNCH_TOOL_ARM64 has the part 'PRN.exe', which Windows takes for a device",
    ),
    (
        "ARM64 tool: a .. part",
        ["-DDPLAUNCH_TOOL_ARM64=../a.exe"],
        "DPLAUNCH_TOOL_ARM64 has a '..' part",
    ),
    (
        "ARM64 tool: no .exe",
        ["-DDPLAUNCH_TOOL_ARM64=arm64"],
        "DPLAUNCH_TOOL_ARM64 does not end in .exe",
    ),
]

ROWS = (
    SWITCH_ROWS
    + [(name, "windows-release", arguments, refusal) for name, arguments, refusal in CHOICE_ROWS]
    + [(name, "windows-release", arguments, refusal) for name, arguments, refusal in URL_ROWS]
    + [(name, "windows-release", arguments, refusal) for name, arguments, refusal in TEXT_ROWS]
    + [(name, "windows-release", arguments, refusal) for name, arguments, refusal in SIGNING_ROWS]
    + [(name, "windows-release", arguments, refusal) for name, arguments, refusal in TOOL_ROWS]
    + COUNT_ROWS
)


def configure_folder(folder, preset, arguments):
    """(exit status, what CMake said, white space folded) of a configure of
    FOLDER with PRESET and ARGUMENTS."""
    # Arguments are bytes on the command line; a surrogate stands for a
    # byte that is no UTF-8.
    command = [
        os.fsencode(part)
        for part in ["cmake", "--preset", preset, "-S", SOURCE, "-B", folder, *arguments]
    ]
    return run_folded(command)


def run_folded(command):
    """(exit status, what COMMAND said, white space folded)."""
    result = subprocess.run(command, capture_output=True, check=False)
    said = (result.stdout + result.stderr).decode("utf-8", "replace")
    return result.returncode, " ".join(said.split())


def build_folder(folder):
    """(exit status, what the build said, white space folded) of a build of
    FOLDER's release, or of all where it has no release."""
    command = ["cmake", "--build", folder]
    if os.path.exists(os.path.join(folder, "dplaunch.rc")):
        command += ["--target", "release"]
    return run_folded(command)


def shipped(folder):
    """What FOLDER holds to ship: launchers, signed or not, ZIPs and sums."""
    names = ["dplaunch.exe", "dplaunch-deploy.exe", "SHA256SUMS"]
    found = [name for name in names if os.path.exists(os.path.join(folder, name))]
    found += [
        os.path.join("unsigned", name)
        for name in names[:2]
        if os.path.exists(os.path.join(folder, "unsigned", name))
    ]
    return found + sorted(name for name in os.listdir(folder) if name.endswith(".zip"))


def configure(index, preset, arguments):
    """(exit status, what CMake said, white space folded) of a configure of
    PRESET with ARGUMENTS in a folder of its own."""
    keys = os.path.join(WORK, "keys")
    folder = os.path.join(WORK, f"row-{index}")
    shutil.rmtree(folder, ignore_errors=True)
    arguments = [argument.replace("KEYS", keys) for argument in arguments]
    return configure_folder(folder, preset, arguments)


def given_settings(arguments):
    """{setting: value} of ARGUMENTS, each -DNAME=VALUE, where every one is a
    setting of the settings table; None where any is not, which only a
    whole configure checks."""
    given = {}
    for argument in arguments:
        name, equals, value = argument[2:].partition("=")
        if not argument.startswith("-D") or not equals or name not in table.names():
            return None
        given[name] = value
    return given


def check_in_table(arguments):
    """(refused or not, what the check says, white space folded, the
    check's results) of ARGUMENTS, checked against the settings table as
    the configure checks them, in this process."""
    results, _ = configure_step.compose(given_settings(arguments))
    said = " ".join(results.refused + [text for _, text in results.said])
    return (1 if results.refused else 0), " ".join(said.split()), results


# The build's own switches and counts, which CMake checks beside their
# option() before the settings table runs, with the check of each.
CMAKE_CHECKS = {
    "DPLAUNCH_WERROR": "switch",
    "DPLAUNCH_SANITIZE": "switch",
    "DPLAUNCH_FUZZ": "switch",
    "BUILD_TESTING": "switch",
    "DPLAUNCH_FUZZ_RUNS": "count",
}


def check_in_cmake(rows):
    """(refused or not, what CMake says, white space folded) of each of
    ROWS, (name, value), checked by cmake/SettingChecks.cmake's check of
    its kind, all in one script."""
    folder = os.path.join(WORK, "cmake-checks")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script = os.path.join(folder, "checks.cmake")
    with open(script, "w", encoding="utf-8") as stream:
        stream.write(
            f'cmake_minimum_required(VERSION 3.25)\ninclude("{SOURCE}/cmake/SettingChecks.cmake")\n'
        )
        for index, (name, value) in enumerate(rows):
            stream.write(
                f'message("@@ {index}")\nset({name} [==[{value}]==])\n'
                f"dplaunch_check_{CMAKE_CHECKS[name]}({name})\n"
            )
        stream.write('message("@@ end")\n')
    said = subprocess.run(
        ["cmake", "-P", script], cwd=folder, capture_output=True, text=True, check=False
    ).stderr
    parts = said.split("@@ ")[1:]
    checked = []
    for index in range(len(rows)):
        part = parts[index].split("\n", 1)[1] if index < len(parts) else "(no output)"
        checked.append((1 if "CMake Error" in part else 0, " ".join(part.split())))
    return checked


def read_wide_literal(text):
    """The text of a wide string literal written as \\xHHHH escapes."""
    match = re.fullmatch(r'L"((?:\\x[0-9A-F]{4})*)"', text)
    if not match:
        raise ValueError(f"not a literal of escapes: {text!r}")
    units = bytes.fromhex("".join(match.group(1).split("\\x")))
    # The escapes are UTF-16 units, high byte first as written.
    return b"".join(units[i : i + 2][::-1] for i in range(0, len(units), 2)).decode("utf-16-le")


def read_tool_names(header, text=None):
    """(64-bit path, its command name, 32-bit path, its command name) as the
    header for the launchers' build defines them, in the file HEADER or
    TEXT."""
    if text is None:
        with open(header, encoding="ascii") as stream:
            text = stream.read()
    definitions = dict(
        line.split(" ", 2)[1:] for line in text.splitlines() if line.startswith("#define ")
    )
    return tuple(
        read_wide_literal(definitions[f"DPLAUNCH_TOOL_{bits}_{part}"])
        for bits in (64, 86)
        for part in ("PATH", "COMMAND")
    )


class SettingChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keys = os.path.join(WORK, "keys")
        os.makedirs(os.path.join(keys, "folder"), exist_ok=True)
        # Pythons without the signing modules: Debian's without its
        # site-packages.
        for name in ("bare-python", "other-python"):
            path = os.path.join(keys, name)
            with open(path, "w", encoding="ascii") as stream:
                stream.write('#!/bin/sh\nexec /usr/bin/python3 -S "$@"\n')
            os.chmod(path, 0o755)
        # One that has an asn1crypto but no cryptography.
        os.makedirs(os.path.join(keys, "half", "asn1crypto"), exist_ok=True)
        with open(os.path.join(keys, "half", "asn1crypto", "__init__.py"), "w", encoding="ascii"):
            pass
        path = os.path.join(keys, "half-python")
        with open(path, "w", encoding="ascii") as stream:
            stream.write(f'#!/bin/sh\nPYTHONPATH={keys}/half exec /usr/bin/python3 -S "$@"\n')
        os.chmod(path, 0o755)
        # The configure checks that signing files exist, not what they hold.
        for name in ("signer.pem", "signer.key"):
            with open(os.path.join(keys, name), "wb"):
                pass
        # The rows of the table's own settings, checked as the configure
        # checks them, in seconds; the others, the build's own switches, by
        # whole configures side by side.
        # The build's own switches by CMake's check of each, in one script,
        # and by a whole configure for the first taken and the first refused
        # value of each on each preset, which shows the check in its place.
        cls.tables = {}
        results = {}
        in_cmake = []
        wired = set()
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            futures = {}
            for index, (_, preset, arguments, refusal) in enumerate(ROWS):
                given = [argument.replace("KEYS", keys) for argument in arguments]
                name, _, value = given[0][2:].partition("=")
                if preset == "windows-release" and given_settings(given) is not None:
                    status, said, cls.tables[index] = check_in_table(given)
                    results[index] = (status, said)
                elif (
                    len(given) == 1
                    and name in CMAKE_CHECKS
                    and (name, preset, refusal is None) in wired
                ):
                    in_cmake.append((index, name, value))
                else:
                    wired.add((name, preset, refusal is None))
                    futures[index] = pool.submit(configure, index, preset, arguments)
            checked = check_in_cmake([(name, value) for _, name, value in in_cmake])
            for (index, _, _), result in zip(in_cmake, checked):
                results[index] = result
            for index, future in futures.items():
                results[index] = future.result()
        cls.results = [results[index] for index in range(len(ROWS))]

    def test_settings(self):
        keys = os.path.join(WORK, "keys")
        for (name, preset, _, refusal), (status, said) in zip(ROWS, self.results):
            with self.subTest(f"{preset}: {name}"):
                if refusal is None or isinstance(refusal, tuple):
                    self.assertEqual(status, 0, f"refused: {said[-600:]}")
                    if refusal:
                        self.assertIn(" ".join(refusal[1].replace("KEYS", keys).split()), said)
                    continue
                self.assertNotEqual(status, 0, "taken")
                self.assertIn(" ".join(refusal.replace("KEYS", keys).split()), said)

    def test_tool_names_built(self):
        """Each tool name taken reaches the launchers' build as its path,
        with backslashes, and the name its command line starts with."""
        for index, (name, _, _, _) in enumerate(ROWS):
            if not name.startswith("64-bit tool: ") or name[13:] not in TOOL_BUILT:
                continue
            with self.subTest(name):
                results = self.tables[index]
                tools = {
                    tool.setting: results.values[f"{tool.setting}_PATH"][0] for tool in table.TOOLS
                }
                header = configure_step.tool_names_header(tools)
                self.assertEqual(
                    read_tool_names(None, header), TOOL_BUILT[name[13:]] + ("dpinst86.exe",) * 2
                )
                # One tool renamed alone names the ZIP by the tools' digest.
                path = TOOL_BUILT[name[13:]][0]
                digest = hashlib.sha256(f"{path}\ndpinst86.exe".encode("utf-8")).hexdigest()
                self.assertEqual(results.values["dplaunch_zip_suffix"], [f"-tools-{digest[:8]}"])

    def test_arm64_tool_built(self):
        """An ARM64 tool reaches the launchers' build beside the two, and the
        ZIP's name carries it; none, and no macro is written for it, so the
        launchers are built without the choice."""
        status, _, results = check_in_table(["-DDPLAUNCH_TOOL_ARM64=arm64/DPInst.exe"])
        self.assertEqual(status, 0)
        tools = {tool.setting: results.values[f"{tool.setting}_PATH"][0] for tool in table.TOOLS}
        header = configure_step.tool_names_header(tools)
        self.assertIn("#define DPLAUNCH_TOOL_ARM64_PATH ", header)
        paths = "dpinst64.exe\ndpinst86.exe\narm64\\DPInst.exe"
        digest = hashlib.sha256(paths.encode("utf-8")).hexdigest()[:8]
        self.assertEqual(results.values["dplaunch_zip_suffix"], [f"-tools-{digest}"])
        status, _, results = check_in_table([])
        tools = {tool.setting: results.values[f"{tool.setting}_PATH"][0] for tool in table.TOOLS}
        self.assertNotIn("ARM64", configure_step.tool_names_header(tools))
        self.assertEqual(results.values["dplaunch_zip_suffix"], [""])

    def test_default_tools_unsaid(self):
        """A configure says a tool's name only where it is not the
        default."""
        for (name, _, arguments, refusal), (status, said) in zip(ROWS, self.results):
            if status == 0 and not any("DPLAUNCH_TOOL_" in argument for argument in arguments):
                with self.subTest(name):
                    self.assertNotIn("-bit tool is", said)

    def test_unsigned_url_said_once(self):
        """A product URL that no signature carries is said once, in its own
        line; one that a signature carries, not at all."""
        for (name, _, _, _), (_, said) in zip(ROWS, self.results):
            if name.startswith("product URL with signing"):
                self.assertNotIn("DPLAUNCH_PRODUCT_URL goes", said, name)
            elif name.startswith("product URL") and "without signing" in name:
                self.assertEqual(said.count(UNSIGNED_URL_NOTE), 1, said[-600:])
            elif name.startswith("product URL") and name.endswith("taken"):
                self.assertEqual(said.count(UNSIGNED_URL_NOTE), 1, name)

    def test_no_python_with_the_signing_modules(self):
        """Where no candidate has them, the refusal names each one tried."""
        keys = os.path.join(WORK, "keys")
        script = os.path.join(WORK, "find_signing_python.cmake")
        with open(script, "w", encoding="utf-8") as stream:
            stream.write(
                "cmake_minimum_required(VERSION 3.25)\n"
                f'include("{SOURCE}/cmake/SigningPython.cmake")\n'
                f'dplaunch_find_signing_python(python reason "{keys}/half-python" '
                f'"{keys}/bare-python" "{keys}/other-python")\n'
                'message("python=[${python}] ${reason}")\n'
            )
        said = subprocess.run(
            ["cmake", "-P", script], capture_output=True, text=True, check=True
        ).stderr
        self.assertEqual(
            " ".join(said.split()),
            f"python=[] Signing needs Python's asn1crypto and cryptography, which no Python "
            f"tried has ({keys}/half-python, {keys}/bare-python, {keys}/other-python): install "
            "Debian's "
            "python3-asn1crypto and python3-cryptography, or set Python3_EXECUTABLE to a Python "
            "that has them",
        )

    def test_refusals_one_line_each_and_all_named_once(self):
        """Each refusal stays on one line, however long, for CMake wraps a
        message that begins with no blank; the stop line names each refused
        setting once, in order, and no empty name for a fault outside the
        settings."""
        folder = os.path.join(WORK, "refusal-lines")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        start = "DPLAUNCH_A is 'x'; it must be "
        words = " or ".join(f"word{n}" for n in range(20))
        long_text = start + words
        script = os.path.join(folder, "refuse.cmake")
        with open(script, "w", encoding="utf-8") as stream:
            stream.write(
                "cmake_minimum_required(VERSION 3.25)\n"
                f'include("{SOURCE}/cmake/SettingChecks.cmake")\n'
                # A fault outside the settings first, as none names it.
                'dplaunch_refuse("" "The environment lacks something")\n'
                f'dplaunch_refuse(DPLAUNCH_A "{start}" "{words}")\n'
                # A list made with a name that is empty holds an empty entry.
                'set(none "")\n'
                'dplaunch_refuse("${none};DPLAUNCH_B" "DPLAUNCH_B is \'y\'")\n'
                'dplaunch_refuse(DPLAUNCH_A "DPLAUNCH_A again")\n'
                "dplaunch_stop_if_refused()\n"
            )
        result = subprocess.run(
            ["cmake", "-P", script], cwd=folder, capture_output=True, text=True, check=False
        )
        self.assertNotEqual(result.returncode, 0)
        lines = [line.strip() for line in result.stderr.splitlines()]
        self.assertIn(long_text, lines)
        stop = [line for line in lines if line.startswith("The configure stopped")]
        self.assertEqual(len(stop), 1, result.stderr)
        self.assertIn(
            "The cache keeps what they refused (DPLAUNCH_A, DPLAUNCH_B): give each", stop[0]
        )

    def test_refused_setting_stays_refused(self):
        """A folder whose configure refused a setting builds nothing until a
        configure takes it: the build's own configure refuses it again, in
        the same line, and leaves no launcher, no ZIP and no launcher in
        unsigned/; a configure that gives it no value refuses it again too,
        and one that gives it a sound value builds."""
        folder = os.path.join(WORK, "refused-then-built")
        shutil.rmtree(folder, ignore_errors=True)
        renamed = ["-DDPLAUNCH_TOOL_64=dpinst-amd64.exe", "-DDPLAUNCH_TOOL_86=dpinst-x86.exe"]
        status, said = configure_folder(folder, "windows-release", renamed)
        self.assertEqual(status, 0, said[-600:])
        status, said = build_folder(folder)
        self.assertEqual(status, 0, said[-600:])
        self.assertTrue(shipped(folder), "nothing built")
        refusal = "DPLAUNCH_TOOL_64 has a '..' part"
        runs = [
            (
                "refused",
                lambda: configure_folder(
                    folder, "windows-release", ["-DDPLAUNCH_TOOL_64=..\\dpinst64.exe"]
                ),
            ),
            ("built", lambda: build_folder(folder)),
            ("built again", lambda: build_folder(folder)),
            ("given nothing", lambda: configure_folder(folder, "windows-release", [])),
        ]
        for name, run in runs:
            with self.subTest(name):
                status, said = run()
                self.assertNotEqual(status, 0, said[-600:])
                self.assertIn(refusal, said)
                self.assertIn("the folder builds nothing until a configure is taken", said)
                self.assertEqual(shipped(folder), [])
        status, said = configure_folder(folder, "windows-release", ["-DDPLAUNCH_TOOL_64=x64/a.exe"])
        self.assertEqual(status, 0, said[-600:])
        status, said = build_folder(folder)
        self.assertEqual(status, 0, said[-600:])
        self.assertEqual(
            read_tool_names(os.path.join(folder, "generated", "tool_names.h")),
            ("x64\\a.exe", "a.exe", "dpinst-x86.exe", "dpinst-x86.exe"),
        )

    def test_every_setting_stays_refused(self):
        """Each kind of setting, on each kind of preset: refused once, the
        next build of the folder refuses it again and builds nothing."""
        rows = [
            (
                "windows-release",
                "-DDPLAUNCH_EXECUTION_LEVEL=admin",
                "DPLAUNCH_EXECUTION_LEVEL is 'admin'",
            ),
            (
                "windows-release",
                "-DDPLAUNCH_FORWARD_ARGUMENTS=maybe",
                "DPLAUNCH_FORWARD_ARGUMENTS is 'maybe'",
            ),
            (
                "windows-release",
                "-DDPLAUNCH_PRODUCT_URL=ftp://x.example/",
                "DPLAUNCH_PRODUCT_URL is 'ftp://x.example/'",
            ),
            ("windows-release", "-DDPLAUNCH_COMPANY_NAME= Ann", "DPLAUNCH_COMPANY_NAME"),
            (
                "windows-release",
                "-DDPLAUNCH_SIGN_TIMESTAMP_SECONDS=0",
                "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '0'",
            ),
            (
                "windows-release",
                "-DDPLAUNCH_SIGN_PKCS12=" + os.path.join(WORK, "absent.p12"),
                "DPLAUNCH_SIGN_PKCS12: no such file",
            ),
            ("host-tests", "-DDPLAUNCH_SANITIZE=sometimes", "DPLAUNCH_SANITIZE is 'sometimes'"),
        ]
        for index, (preset, argument, refusal) in enumerate(rows):
            with self.subTest(argument):
                folder = os.path.join(WORK, f"stays-refused-{index}")
                shutil.rmtree(folder, ignore_errors=True)
                status, said = configure_folder(folder, preset, [])
                self.assertEqual(status, 0, said[-600:])
                status, said = configure_folder(folder, preset, [argument])
                self.assertNotEqual(status, 0)
                self.assertIn(refusal, said)
                status, said = build_folder(folder)
                self.assertNotEqual(status, 0, said[-600:])
                self.assertIn(refusal, said)
                self.assertEqual(shipped(folder), [])

    def test_changed_setting_removes_what_was_built(self):
        """A configure that changes any one setting of the launchers
        removes what the folder made under the old ones at once: both
        launchers, those in unsigned/ too, every ZIP and SHA256SUMS; one
        that changes nothing keeps them."""
        keys = os.path.join(WORK, "keys")
        pem = [f"-DDPLAUNCH_SIGN_CERT={keys}/signer.pem", f"-DDPLAUNCH_SIGN_KEY={keys}/signer.key"]
        rows = [
            ([], []),
            ([], ["-DCMAKE_BUILD_TYPE=Release"]),
            ([], ["-DDPLAUNCH_EXECUTION_LEVEL=asInvoker"]),
            ([], ["-DDPLAUNCH_DEPLOY_EXECUTION_LEVEL=highestAvailable"]),
            ([], ["-DDPLAUNCH_WAIT_FOR_KEY=always"]),
            ([], ["-DDPLAUNCH_DEPLOY_WAIT_FOR_KEY=always"]),
            ([], ["-DDPLAUNCH_EXIT_STATUS=tool"]),
            ([], ["-DDPLAUNCH_FORWARD_ARGUMENTS=ON"]),
            ([], ["-DDPLAUNCH_FILE_TEXT=utf-8"]),
            ([], ["-DDPLAUNCH_TOOL_64=other64.exe"]),
            ([], ["-DDPLAUNCH_TOOL_86=other86.exe"]),
            ([], ["-DDPLAUNCH_PRODUCT_NAME=Other"]),
            ([], ["-DDPLAUNCH_COMPANY_NAME=Other"]),
            ([], ["-DDPLAUNCH_LEGAL_COPYRIGHT=Other"]),
            ([], ["-DDPLAUNCH_PRODUCT_URL=https://other.example/"]),
            ([], pem),
            (pem, [f"-DDPLAUNCH_SIGN_KEY={keys}/other.key"]),
            ([], [f"-DDPLAUNCH_SIGN_PKCS12={keys}/signer.key"]),
            (pem, ["-DDPLAUNCH_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/"]),
        ]
        with open(os.path.join(keys, "other.key"), "wb"):
            pass
        made = [
            "dplaunch.exe",
            "dplaunch-deploy.exe",
            "SHA256SUMS",
            os.path.join("unsigned", "dplaunch.exe"),
            os.path.join("unsigned", "dplaunch-deploy.exe"),
            "dplaunch-1.0.0-win32.zip",
        ]

        def run(index, base, change):
            folder = os.path.join(WORK, f"changed-{index}")
            shutil.rmtree(folder, ignore_errors=True)
            status, said = configure_folder(folder, "windows-release", base)
            if status != 0:
                return f"the first configure: {said[-600:]}"
            os.makedirs(os.path.join(folder, "unsigned"), exist_ok=True)
            for name in made:
                with open(os.path.join(folder, name), "wb"):
                    pass
            status, said = configure_folder(folder, "windows-release", change)
            if status != 0:
                return f"the second configure: {said[-600:]}"
            return shipped(folder)

        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(lambda row: run(row[0], *row[1]), enumerate(rows)))
        for (_, change), left in zip(rows, results):
            with self.subTest(" ".join(change) or "nothing changed"):
                self.assertEqual(sorted(left), [] if change else sorted(made))

    def test_every_refusal_of_a_run_named(self):
        rows = [
            (
                "windows-release",
                [
                    "-DDPLAUNCH_FORWARD_ARGUMENTS=maybe",
                    "-DDPLAUNCH_EXECUTION_LEVEL=admin",
                    "-DDPLAUNCH_FILE_TEXT=utf8",
                    "-DDPLAUNCH_SIGN_TIMESTAMP_SECONDS=0",
                ],
                [
                    "DPLAUNCH_FORWARD_ARGUMENTS is 'maybe'; it must be ON or OFF",
                    "DPLAUNCH_EXECUTION_LEVEL is 'admin'; it must be asInvoker",
                    "DPLAUNCH_FILE_TEXT is 'utf8'; it must be latin1 or utf-8",
                    "DPLAUNCH_SIGN_TIMESTAMP_SECONDS is '0'; it must be a whole number",
                ],
            ),
            (
                "host-tests",
                ["-DDPLAUNCH_WERROR=maybe", "-DDPLAUNCH_SANITIZE=sometimes"],
                [
                    "DPLAUNCH_WERROR is 'maybe'; it must be ON or OFF",
                    "DPLAUNCH_SANITIZE is 'sometimes'; it must be ON or OFF",
                ],
            ),
            (
                "host-fuzz",
                ["-DDPLAUNCH_WERROR=maybe", "-DDPLAUNCH_FUZZ_RUNS=lots"],
                [
                    "DPLAUNCH_WERROR is 'maybe'; it must be ON or OFF",
                    "DPLAUNCH_FUZZ_RUNS is 'lots'; it must be a whole number",
                ],
            ),
        ]
        for preset, arguments, refusals in rows:
            with self.subTest(preset):
                folder = os.path.join(WORK, f"refused-all-{preset}")
                status, said = configure_folder(folder, preset, arguments)
                self.assertNotEqual(status, 0)
                for refusal in refusals:
                    self.assertIn(refusal, said)

    def test_refusal_is_an_error_and_stops_before_any_file(self):
        """A refusal is CMake's error, not a warning; a value refused by two
        checks is named once where the configure stops; and the configure
        stops before it writes the launchers' manifests, resource scripts,
        tool names or release settings."""
        folder = os.path.join(WORK, "refused-twice")
        shutil.rmtree(folder, ignore_errors=True)
        # A user name before the host, and a blank: two checks refuse it.
        status, said = configure_folder(
            folder, "windows-release", ["-DDPLAUNCH_PRODUCT_URL=https://ann@a b.example/"]
        )
        self.assertNotEqual(status, 0)
        for refusal in ("must not hold a user name", "must be an https:// or http:// URL"):
            at = said.find(refusal)
            self.assertGreater(at, 0, said[-600:])
            self.assertTrue(said.startswith("CMake Error", said.rfind("CMake ", 0, at)), refusal)
        self.assertIn(
            "The cache keeps what they refused (DPLAUNCH_PRODUCT_URL): give each a value it "
            "takes, or -UNAME for its default",
            said,
        )
        for name in (
            "dplaunch.manifest",
            "dplaunch-deploy.manifest",
            "dplaunch.rc",
            "dplaunch-deploy.rc",
            "release-settings.txt",
            os.path.join("generated", "tool_names.h"),
        ):
            self.assertFalse(os.path.exists(os.path.join(folder, name)), name)

    def test_names_unique(self):
        names = [f"{preset}: {name}" for name, preset, _, _ in ROWS]
        self.assertEqual(len(names), len(set(names)))


if __name__ == "__main__":
    SOURCE, WORK = sys.argv[1], sys.argv[2]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main(argv=sys.argv[:1])
