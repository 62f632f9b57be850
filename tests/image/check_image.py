"""check_image.py CHECK EXE: one check of a launcher file as built, read
through the project's PE reader; what a build may hold is read from the
launcher's own record, its Comments, and from allowed_imports.txt beside
this file. The instruction checks read objdump's disassembly, and one
check holds the import reader to objdump's, an independent one.
Environment: DPLAUNCH_VERSION and DPLAUNCH_FILE_NAME for version-resource,
DPLAUNCH_BASELINE and DPLAUNCH_SIZE_LIMIT for size, and, for manifest,
DPLAUNCH_EXECUTION_LEVEL where the folder's settings give the level."""

import os
import re
import struct
import subprocess
import sys

from dplaunch_tools.pe import file as pe_file
from dplaunch_tools.pe import imports as pe_imports
from dplaunch_tools.pe import manifest as pe_manifest
from dplaunch_tools.pe import resources as pe_resources
from dplaunch_tools.pe import version as pe_version
from dplaunch_tools.settings import comments

ALLOWED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "allowed_imports.txt")
IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
IMAGE_FILE_RELOCS_STRIPPED = 0x1
DIRECTORY_RELOCATIONS = 5
HARDENING = {
    0x40: "DYNAMIC_BASE",
    0x100: "NX_COMPAT",
    0x400: "NO_SEH",
    0x8000: "TERMINAL_SERVER_AWARE",
}
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
# The Windows versions the manifest names: Vista, 7, 8, 8.1, 10 and 11.
SUPPORTED_OS = (
    "e2011457-1546-43c5-a5fe-008deee3d3f0",
    "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
    "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
    "1f676c76-80e1-4239-95bb-83d0f6d0da78",
    "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",
)
# Words that make Windows take a program for a setup program.
SETUP_WORDS = re.compile("install|setup|update|patch", re.IGNORECASE)


class Failed(Exception):
    pass


def read_allowed():
    """(DLL, function, builds) of each row of allowed_imports.txt."""
    rows = []
    with open(ALLOWED, encoding="ascii") as stream:
        for line in stream:
            parts = line.split()
            if parts and not parts[0].startswith("#"):
                rows.append((parts[0], parts[1], parts[2]))
    return rows


def read_build(data):
    """{the builds of allowed_imports.txt: whether the launcher is one} as
    its Comments say."""
    text = pe_version.read_strings(data).get("Comments", "")
    rules = comments.read_build_settings(text)
    arm64 = "DPLAUNCH_TOOL_ARM64" in comments.read_tools(text)
    return {
        "every": True,
        "wait": rules["wait"] != "never",
        "forward": rules["forward"] == "ON",
        "looked-up": True,
        "looked-up-wait": rules["wait"] != "never",
        "looked-up-arm64": arm64,
    }


def disassembly(path):
    return subprocess.run(
        ["i686-w64-mingw32-objdump", "-d", path], capture_output=True, text=True, check=True
    ).stdout


def check_i386_console(data, path):
    pe = pe_file.pe_header(data)
    (machine,) = struct.unpack_from("<H", data, pe + 4)
    offset, magic = pe_file.optional_header(data)
    (subsystem,) = struct.unpack_from("<H", data, offset + 68)
    if machine != IMAGE_FILE_MACHINE_I386 or magic != pe_file.PE32_MAGIC:
        raise Failed(f"not a PE for i386 (machine {machine:#x}, magic {magic:#x})")
    if subsystem != IMAGE_SUBSYSTEM_WINDOWS_CUI:
        raise Failed(f"not the console subsystem ({subsystem})")


def check_system_imports_only(data, path):
    dlls = sorted({entry.split("!")[0] for entry in pe_imports.read_imports(data)})
    # No C runtime: the system's kernel alone.
    if dlls != ["KERNEL32.dll"]:
        raise Failed(f"imports from: {' '.join(dlls)}")


def check_imports_allowed(data, path):
    imports = {tuple(entry.split("!")) for entry in pe_imports.read_imports(data)}
    if not imports:
        raise Failed("no imports read")
    rows = read_allowed()
    listed = {(dll, name) for dll, name, builds in rows if not builds.startswith("looked-up")}
    unlisted = sorted(imports - listed)
    if unlisted:
        raise Failed(
            f"imports not in {os.path.basename(ALLOWED)} (add each with the builds it stands "
            f"in and the oldest Windows that exports it): {unlisted}"
        )
    # And exactly this launcher's own.
    build = read_build(data)
    wanted = {
        (dll, name)
        for dll, name, builds in rows
        if not builds.startswith("looked-up") and build[builds]
    }
    if wanted != imports:
        raise Failed(
            f"imports not this launcher's own: wanted and missing {sorted(wanted - imports)}, "
            f"found and not wanted {sorted(imports - wanted)}"
        )


def check_probe_not_imported(data, path):
    """The names looked up at run time: imported, one would keep the program
    from loading on kernels without it, so each is in the file by name
    alone, and a launcher of no build that looks one up holds none of it."""
    imported = {entry.split("!")[1] for entry in pe_imports.read_imports(data)}
    build = read_build(data)
    for _, name, builds in read_allowed():
        if not builds.startswith("looked-up"):
            continue
        held = name.encode("ascii") in data
        if name in imported:
            raise Failed(f"{name} is imported")
        if build[builds] and not held:
            raise Failed(f"the looked-up name {name} is missing")
        if not build[builds] and held:
            raise Failed(f"{name} is in a launcher that is no {builds} build")


def check_hardened_image(data, path):
    offset, _ = pe_file.optional_header(data)
    (flags,) = struct.unpack_from("<H", data, offset + 70)
    for bit, name in HARDENING.items():
        if not flags & bit:
            raise Failed(f"{name} is off ({flags:#x})")
    # Without relocations ASLR cannot move the image, whatever the flag says.
    (characteristics,) = struct.unpack_from("<H", data, pe_file.pe_header(data) + 22)
    if characteristics & IMAGE_FILE_RELOCS_STRIPPED:
        raise Failed(f"relocations stripped ({characteristics:#x})")
    _, size = pe_file.read_directory(data, DIRECTORY_RELOCATIONS)
    if size == 0:
        raise Failed("no base relocations")


def check_os_version(data, path):
    # Windows 2000 and XP refuse a file marked for a newer Windows.
    offset, _ = pe_file.optional_header(data)
    versions = struct.unpack_from("<HH4xHH", data, offset + 40)
    if versions != (4, 0, 4, 0):
        raise Failed(f"OS and subsystem versions {versions}, not 4.0 and 4.0")


def check_pentium_instructions(data, path):
    # The plain Pentium has no CMOV (Pentium Pro), no SSE and no FCOMI.
    newer = re.compile(r"\s(cmov[a-z]*|fu?comip?)\s|%xmm")
    uses = [line for line in disassembly(path).splitlines() if newer.search(line)]
    if uses:
        raise Failed("instructions newer than the Pentium:\n" + "\n".join(uses))


def check_no_seh_handler(data, path):
    # NO_SEH holds only if nothing links a frame into the handler chain at
    # fs:[0]; any access to it would be such a registration.
    chain = re.compile(r"%fs:0x0([^0-9a-fx]|$)")
    uses = [line for line in disassembly(path).splitlines() if chain.search(line)]
    if uses:
        raise Failed("the code uses the SEH chain:\n" + "\n".join(uses))


def check_manifest(data, path):
    # The manifest is resource type 24, id 1, the one the loader reads.
    base, _ = pe_resources.find_resource_section(data)
    names = pe_resources.first_entry(data, base, pe_resources.RT_MANIFEST, pe_resources.RT_MANIFEST)
    (count_named, count_numbered) = struct.unpack_from(
        "<HH", data, base + (names & 0x7FFFFFFF) + 12
    )
    (ident,) = struct.unpack_from("<I", data, base + (names & 0x7FFFFFFF) + 16)
    if count_named + count_numbered != 1 or ident != 1:
        raise Failed("no manifest as resource 24/1 alone")
    manifest = pe_resources.read_resource_data(data, pe_resources.RT_MANIFEST).decode("utf-8")
    for os_id in SUPPORTED_OS:
        if f'<supportedOS Id="{{{os_id}}}"/>' not in manifest:
            raise Failed(f"supportedOS {os_id} missing")
    # The level the launcher's own Comments say it was built with.
    level = pe_manifest.read_level(data)
    words = comments.read_setting_words(pe_version.read_strings(data).get("Comments", ""))
    said = next(
        (word.split(": ")[1] for word in words if word.startswith("execution level: ")), "asInvoker"
    )
    if level != said:
        raise Failed(f"requestedExecutionLevel {level}, where its Comments say {said}")
    wanted = os.environ.get("DPLAUNCH_EXECUTION_LEVEL", level)
    if level != wanted:
        raise Failed(f"requestedExecutionLevel {level}, where the folder's settings say {wanted}")
    if f'<requestedExecutionLevel level="{level}" uiAccess="false"/>' not in manifest:
        raise Failed("the requestedExecutionLevel does not keep uiAccess off")


def check_version_resource(data, path):
    strings = pe_version.read_strings(data)
    for field in ("FileDescription", "ProductName", "OriginalFilename", "LegalCopyright"):
        if not strings.get(field):
            raise Failed(f"no {field}")
    version = os.environ["DPLAUNCH_VERSION"]
    for field in ("FileVersion", "ProductVersion"):
        if strings.get(field) != version:
            raise Failed(f"{field} is {strings.get(field)!r}, not {version}")
    name = os.environ.get("DPLAUNCH_FILE_NAME", "dplaunch.exe")
    if strings["OriginalFilename"] != name:
        raise Failed(f"OriginalFilename is {strings['OriginalFilename']!r}, not {name}")
    for field, text in strings.items():
        found = SETUP_WORDS.search(field) or SETUP_WORDS.search(text)
        if found:
            raise Failed(f"{field} holds the setup word {found.group(0)!r}: {text}")


def check_size(data, path):
    # A signature is the signer's, not the program's: the bound is for the
    # file without it.
    _, signature = pe_file.read_directory(data, pe_file.DIRECTORY_CERTIFICATES)
    size = len(data) - signature
    baseline = os.path.getsize(os.environ["DPLAUNCH_BASELINE"])
    limit = int(os.environ["DPLAUNCH_SIZE_LIMIT"])
    print(f"{os.path.basename(path)} {size} bytes; an empty program built the same way {baseline}")
    if size > limit:
        raise Failed(f"{size} bytes, over the {limit} bytes it may take")


def check_checksum(data, path):
    (stored,) = struct.unpack_from("<I", data, pe_file.checksum_field(data))
    computed = pe_file.compute_checksum(data)
    if stored != computed:
        raise Failed(f"the header says {stored:#x}, the file sums to {computed:#x}")


def check_no_writable_code(data, path):
    both = IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_WRITE
    for name, _, _, _, _, characteristics in pe_file.read_section_headers(data):
        if characteristics & both == both:
            raise Failed(f"section {name} is writable and executable")


def check_imports_as_objdump_reads(data, path):
    """The project's import reader against objdump's, an independent one."""
    headers = subprocess.run(
        ["i686-w64-mingw32-objdump", "-p", path], capture_output=True, text=True, check=True
    ).stdout
    theirs, dll = [], None
    for line in headers.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1)
        entry = re.match(r"\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_]\w*)$", line)
        if entry and dll:
            theirs.append(f"{dll}!{entry.group(1)}")
    ours = pe_imports.read_imports(data)
    if not theirs or sorted(ours) != sorted(theirs):
        raise Failed(f"the reader gives {ours}, objdump {theirs}")


CHECKS = {
    name[len("check_") :].replace("_", "-"): function
    for name, function in globals().items()
    if name.startswith("check_")
}


def main():
    check, path = sys.argv[1], sys.argv[2]
    if check not in CHECKS:
        sys.exit(f"FAIL: no check {check}")
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        CHECKS[check](data, path)
    except (Failed, pe_file.Unreadable) as error:
        sys.exit(f"FAIL {check}: {error}")
    print(f"ok {check}")


if __name__ == "__main__":
    main()
