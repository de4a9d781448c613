#!/usr/bin/env python3
"""Writes the golden setup packages byte by byte from the record tables.

Nothing here comes from Kestrel's own code: every record is laid out by hand,
field by field, so that the runtime's reader and kestrel-pack's writer are
checked against an independent reading of the format rather than against each
other. Standard library only. The output is deterministic: fixed texts, fixed
file contents, fixed file times.

Usage: make_golden.py [--out FOLDER]   (default: the folder of this script)

Writes into FOLDER:
  minimal.pkg     one variant, plain chunks, two entries (zlib and bzip2 members)
  compressed.pkg  two variants, every record chunk in a compression frame,
                  shared data, custom folder, version-only and times-only entries
  cut.pkg         minimal.pkg without its last bytes (an incomplete download)
  files/...       the contents of minimal.pkg's two files, for the manifest
                  that describes the same product to kestrel-pack
"""

import bz2
import os
import struct
import sys
import zlib


# ---- Little-endian fields ----

def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def i32(v):
    return struct.pack("<i", v)


def u64(v):
    return struct.pack("<Q", v)


def text(s):
    """A NUL-terminated 8-bit string in code page 1252, the package's code page."""
    return s.encode("cp1252") + b"\0"


def rotate_sum(data, start=0):
    """RotateSum: for each byte b, s = rotate-left(s, 1) + b (32 bits)."""
    s = start
    for b in data:
        s = (((s << 1) | (s >> 31)) + b) & 0xFFFFFFFF
    return s


class Record:
    """A record with a fixed part whose fields sit at given offsets, followed by
    a variable part reached through offsets from the start of the record."""

    def __init__(self, fixed_size):
        self.data = bytearray(fixed_size)
        self.fixed_size = fixed_size

    def put(self, offset, field_bytes):
        # Fields of the fixed part only: a put past it would be a layout slip.
        assert offset + len(field_bytes) <= self.fixed_size, offset
        self.data[offset:offset + len(field_bytes)] = field_bytes

    def append(self, blob):
        at = len(self.data)
        self.data += blob
        return at

    def bytes(self):
        return bytes(self.data)


# ---- Fixed values ----

MARKER_OFFSET = 1020  # the lowest file offset at which the marker counts
# The marker: "ww", then the 32-bit value 0x48295467, little-endian.
MARKER = b"ww" + u32(0x48295467)

CHUNK_CONFIG = 0x1435
CHUNK_FILE_LIST = 0x143A
CHUNK_VARIANT_TEXTS = 0x143E
CHUNK_PACKAGE_DIGEST = 0x144A
CHUNK_END = 0x7F7F

METHOD_ZLIB = 1
METHOD_BZIP2 = 2

OS_ALL = 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000
OS_2000 = 0x20000
OS_XP = 0x40000
OS_95 = 0x2000

# A fixed moment for the file times: 2004-06-15 12:00:00 UTC as a FILETIME
# (100-ns intervals since 1601-01-01). kestrel-pack stores a file's
# modification time in all three times, so the test that rebuilds the minimal
# package sets its copy of the files to this moment.
FIXED_UNIX_TIME = 1087300800
FIXED_FILETIME = (FIXED_UNIX_TIME + 11644473600) * 10_000_000


def compress(method, data):
    # Level 9 for both: any level decodes alike, a fixed one keeps the output
    # reproducible.
    if method == METHOD_ZLIB:
        return zlib.compress(data, 9)  # RFC 1950: header, deflate data, Adler-32
    if method == METHOD_BZIP2:
        return bz2.compress(data, 9)
    raise ValueError(method)


# ---- Container ----

def chunk(chunk_id, body, flags=0):
    """SetupChunk: u16 id, u16 flags (bit 0 = body is a CompressionFrame),
    u32 size of the body, then the body."""
    return u16(chunk_id) + u16(flags) + u32(len(body)) + body


def framed_chunk(chunk_id, record, method):
    """A chunk whose body is a CompressionFrame: u32 uncompressed size, u8
    method, the compressed stream; flag bit 0 set."""
    frame = u32(len(record)) + u8(method) + compress(method, record)
    return chunk(chunk_id, frame, flags=1)


def member(method, content):
    """An archive member: the CompressionFrame method byte, then the stream
    (no size field, unlike a chunk's frame)."""
    return u8(method) + compress(method, content)


def package(chunks, archive, sealed=False):
    """Zero bytes up to the marker (no installer program in front), the marker,
    the chunk stream, the end record with the u32 archive length L, and the
    L archive bytes. Sealed: the chunk stream starts with the package digest
    (u32 count 1, then the u32 length and the CRC-32 of every byte after that
    chunk)."""
    stream = bytearray()
    for c in chunks:
        stream += c
    # End record: id 0x7F7F, flags 0, size 4 (its body is the u32 L).
    stream += chunk(CHUNK_END, u32(len(archive)))
    stream += archive
    out = bytearray(MARKER_OFFSET)
    out += MARKER
    if sealed:
        out += chunk(CHUNK_PACKAGE_DIGEST,
                     u32(1) + u32(len(stream)) + u32(zlib.crc32(stream)))
    out += stream
    return bytes(out)


# ---- Configuration record (chunk 0x1435) ----

def logfont(height, weight, italic, charset, face):
    """LOGFONTA, 60 bytes: height, width, escapement, orientation, weight as
    i32; italic, underline, strike-out, character set, output precision, clip
    precision, quality, pitch and family as bytes; a 32-byte face name."""
    face_bytes = face.encode("ascii")
    assert len(face_bytes) < 32
    return (i32(height) + i32(0) + i32(0) + i32(0) + i32(weight)
            + bytes([italic, 0, 0, charset, 0, 0, 0, 0])
            + face_bytes + bytes(32 - len(face_bytes)))


def colour(r, g, b):
    """A COLORREF read as i32: red in the low byte, then green, blue, 0."""
    return r | g << 8 | b << 16


SYSTEM_COLOUR = -1


def page_control(kind, control_id, style, ex_style, flags, left, top, right, bottom):
    """PageControl, 32 bytes: u16 kind, u16 id, u32 style, u32 extended style,
    u32 flags (bit 0: a box), i32 left, top, right, bottom."""
    return (u16(kind) + u16(control_id) + u32(style) + u32(ex_style) + u32(flags)
            + i32(left) + i32(top) + i32(right) + i32(bottom))


def controls(table):
    return b"".join(page_control(*row) for row in table)


def append_page(record, look, page_rows, header_rows):
    """A WizardPage (56 bytes) appended to `record`, with its header band's
    controls first and then the page's own (the offsets say where each list
    is, so their order is free). Returns the page record's offset."""
    at = record.append(bytes(56))
    header_at = record.append(controls(header_rows))
    page_at = record.append(controls(page_rows))
    fields = (
        u32(look["flags"])                 # 0: flags
        + i32(look["page_colour"])         # 4: page colour
        + i32(look["text_colour"])         # 8: page text colour
        + i32(look["box_colour"])          # 12: box colour
        + i32(0)                           # 16: side width (no side panel)
        + i32(SYSTEM_COLOUR)               # 20: side colour
        + i32(0)                           # 24: side picture (none)
        + i32(look["header_height"])       # 28: header height
        + i32(look["header_colour"])       # 32: header colour
        + i32(look["header_text_colour"])  # 36: header text colour
        + i32(0)                           # 40: header picture (none)
        + u16(len(page_rows))              # 44: page control count
        + u16(len(header_rows))            # 46: header control count
        # 48, 52: control offsets count from the page record; 0 for an empty list.
        + i32(page_at - at if page_rows else 0)
        + i32(header_at - at if header_rows else 0))
    record.data[at:at + 56] = fields
    return at


def config_record(c):
    r = Record(178)  # the fixed part ends with the 13 page offsets at 126
    r.put(0, u32(c["config_flags"]))       # configFlags
    r.put(4, u32(c["gradient_start"]))     # gradientStart: red, green, blue, unused
    r.put(8, u32(c["gradient_end"]))       # gradientEnd
    r.put(12, i32(c["client_width"]))      # clientWidth
    r.put(16, i32(c["client_height"]))     # clientHeight
    r.put(20, u32(c["bar_flags"]))         # barFlags
    r.put(24, c["font"])                   # wizardFont, a LOGFONTA of 60 bytes
    r.put(84, i32(c["bar_colour"]))        # barColour
    r.put(88, i32(c["bar_height"]))        # barHeight
    r.put(92, i32(len(c["bar_controls"])))  # barControlCount
    r.put(100, u32(c["installed_key_root"]))  # installedKeyRoot (predefined handle value)
    r.put(116, c["extension_key"])         # extensionKey, 10 bytes
    # Strings first, then pages, then the button bar: a layout of this
    # generator's own (kestrel-pack puts the bar first), so that a reader that
    # assumes a position instead of following an offset fails here.
    for field, key in ((104, "installed_key"), (108, "required_file"), (112, "download_url")):
        value = c.get(key)
        r.put(field, u32(r.append(text(value)) if value else 0))  # 0 = absent
    page_offsets = [0] * 13
    for page_type, (page_rows, header_rows) in c["pages"]:
        page_offsets[page_type] = append_page(r, c["look"], page_rows, header_rows)
    for page_type in range(13):
        r.put(126 + 4 * page_type, u32(page_offsets[page_type]))  # pageOffsets
    bar = c["bar_controls"]
    r.put(96, u32(r.append(controls(bar)) if bar else 0))  # barControlsOffset
    return r.bytes()


# ---- Variant text record (chunk 0x143E) ----

def variant_record(v):
    r = Record(138)  # the fixed part ends with the 13 section offsets at 86
    r.put(0, u16(v["variant_flags"]))   # variantFlags (u16; 2 and 3 reserved)
    r.put(4, u32(v["wizard_flags"]))    # wizardFlags
    r.put(40, u32(v["folder_reg_root"]))  # folderRegRoot
    # Page sequence at 68: up to 15 bytes, page types ended by 0xFF.
    sequence = bytes(v["pages"]) + b"\xff"
    assert len(sequence) <= 15
    r.put(68, sequence)
    # String fields: an offset from the start of the record, 0 = absent.
    for field, key in ((12, "product_name"), (24, "variant_name"), (32, "default_folder"),
                       (44, "folder_reg_key"), (48, "folder_reg_value"),
                       (56, "folder_ini_file"), (60, "folder_ini_section"),
                       (64, "folder_ini_key")):
        value = v.get(key)
        r.put(field, u32(r.append(text(value)) if value else 0))
    # Message sections at the offsets of sectionOffsets (86 + 4 * section):
    # u16 count, then that many NUL-terminated texts. A section left out has
    # offset 0; a section given as [] is present with count 0.
    for section in range(13):
        texts = v["sections"].get(section)
        if texts is None:
            offset = 0
        else:
            offset = r.append(u16(len(texts)) + b"".join(text(t) for t in texts))
        r.put(86 + 4 * section, u32(offset))
    return r.bytes()


# ---- File list (chunk 0x143A) ----

def file_entry(e):
    """FileEntry: a 44-byte fixed part, the optional EntryVersionBlock (20
    bytes, when flags & 0x6) and EntryFileTimes (24 bytes, when flags & 0x8),
    then strings 0 to 8, and string 9 only for folder kind 8."""
    flags = e["flags"]
    tail = b""
    if flags & 0x6:
        ms, ls, language = e["version"]
        # file version most significant half, least significant half,
        # 8 reserved bytes, u32 language identifier
        tail += u32(ms) + u32(ls) + bytes(8) + u32(language)
    if flags & 0x8:
        creation, last_access, last_write = e["times"]
        tail += u64(creation) + u64(last_access) + u64(last_write)
    strings = list(e["strings"])
    assert len(strings) == (10 if e["folder_kind"] == 8 else 9)
    tail += b"".join(text(s) for s in strings)
    size = 44 + len(tail)  # recordSize: the record ends right after its last string
    fixed = (
        u16(size)                 # 0: recordSize
        + u16(e.get("kind", 0))   # 2: kindStatus (stored: the kind)
        + u16(e.get("icon_index", 0))  # 4: iconIndex
        + u32(e["archive_offset"])  # 6: archiveOffset
        + u32(e["stored_size"])   # 10: storedSize (method byte + stream)
        + u32(0)                  # 14: reserved, 0 in the package
        + u32(e["file_size"])     # 18: fileSize
        + u32(e["file_sum"])      # 22: fileSum, RotateSum from 0
        + u32(flags)              # 26: flags
        + u32(e.get("more_flags", 0))  # 30: moreFlags
        + u32(e["folder_kind"])   # 34: folderKind
        + u16(e["data_variant"])  # 38: dataVariant
        + i32(e["data_index"]))   # 40: dataIndex
    assert len(fixed) == 44
    return fixed + tail


def file_list(entries):
    """FileList: u32 count, then the records back to back."""
    return u32(len(entries)) + b"".join(file_entry(e) for e in entries)


class Archive:
    """The ArchiveStream: members back to back, each placed at the offset its
    file entries name."""

    def __init__(self):
        self.data = bytearray()

    def add(self, method, content):
        stored = member(method, content)
        at = len(self.data)
        self.data += stored
        return {"archive_offset": at, "stored_size": len(stored),
                "file_size": len(content), "file_sum": rotate_sum(content)}


# ---- A tiny PE image with a version resource ----

def pe_with_version(version_ms, version_ls, language, code_page):
    """A 32-bit PE image of 1024 bytes whose only section holds a resource
    directory with one version resource (type 16, name 1) carrying
    VS_FIXEDFILEINFO and \\VarFileInfo\\Translation. It is not meant to run;
    it gives the golden entry a real file version and language to store."""
    def utf16z(s):
        return s.encode("utf-16-le") + b"\0\0"

    def pad4(b):
        return b + bytes(-len(b) % 4)

    def node(key, value, value_length, value_type, children=b""):
        # wLength, wValueLength, wType, key, padding, value, padding, children
        head = pad4(u16(0) + u16(value_length) + u16(value_type) + utf16z(key))
        body = head + pad4(value) + children
        return u16(len(body)) + body[2:]

    translation = node("Translation", u16(language) + u16(code_page), 4, 0)
    var_file_info = node("VarFileInfo", b"", 0, 1, pad4(translation))
    fixed_info = (u32(0xFEEF04BD) + u32(0x00010000)       # signature, structure version
                  + u32(version_ms) + u32(version_ls)      # file version
                  + u32(version_ms) + u32(version_ls)      # product version
                  + u32(0x3F) + u32(0) + u32(0x40004)      # flags mask, flags, NT/Win32
                  + u32(1) + u32(0) + u32(0) + u32(0))     # application, subtype, date
    version_info = node("VS_VERSION_INFO", fixed_info, len(fixed_info), 0, var_file_info)

    section_rva, section_raw = 0x1000, 0x200
    # Resource directory: three levels (type, name, language), one entry each.
    def directory(entry_id, target):
        return u32(0) + u32(0) + u16(0) + u16(0) + u16(0) + u16(1) + u32(entry_id) + u32(target)
    resources = bytearray()
    resources += directory(16, 0x80000000 | 0x18)       # type 16: version
    resources += directory(1, 0x80000000 | 0x30)        # name 1
    resources += directory(language, 0x48)              # language -> data entry
    resources += u32(section_rva + 0x58) + u32(len(version_info)) + u32(0) + u32(0)
    resources += bytes(0x58 - len(resources)) + version_info
    raw_size = (len(resources) + 0x1FF) & ~0x1FF

    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = u32(0x40)
    coff = (b"PE\0\0" + u16(0x14C) + u16(1) + u32(0) + u32(0) + u32(0)
            + u16(224) + u16(0x0102))
    optional = bytearray(224)
    optional[0:2] = u16(0x10B)                    # PE32
    optional[28:32] = u32(0x400000)               # image base
    optional[32:36] = u32(0x1000)                 # section alignment
    optional[36:40] = u32(0x200)                  # file alignment
    optional[40:42] = u16(4)                      # operating system version 4.0
    optional[48:50] = u16(4)                      # subsystem version 4.0
    optional[56:60] = u32(0x2000)                 # size of image
    optional[60:64] = u32(0x200)                  # size of headers
    optional[68:70] = u16(2)                      # GUI subsystem
    optional[92:96] = u32(16)                     # number of data directories
    optional[96 + 2 * 8:96 + 2 * 8 + 8] = u32(section_rva) + u32(len(resources))  # resources
    section = (b".rsrc\0\0\0" + u32(len(resources)) + u32(section_rva) + u32(raw_size)
               + u32(section_raw) + bytes(12) + u32(0x40000040))
    headers = bytes(dos) + coff + bytes(optional) + section
    image = headers + bytes(section_raw - len(headers)) + bytes(resources)
    return image + bytes(section_raw + raw_size - len(image))


# ---- The standard look of a 500 x 360 wizard with a 46-pixel button bar ----
# The same controls kestrel-pack lays out for such a window, so that the
# minimal package and kestrel-pack's build of the same product can be compared
# record for record.

WS_CHILD, WS_VISIBLE, WS_TABSTOP = 0x40000000, 0x10000000, 0x00010000
ES_MULTILINE, ES_READONLY = 0x4, 0x800
BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX = 0x1, 0x3
PBS_SMOOTH = 0x1
KIND_STATIC, KIND_PUSH_BUTTON, KIND_CHECK_BOX, KIND_PROGRESS, KIND_RICH_TEXT = 1, 3, 4, 12, 15
SHOWN = WS_CHILD | WS_VISIBLE
RICH = SHOWN | ES_MULTILINE | ES_READONLY


def rich(control_id, left, top, right, bottom):
    return (KIND_RICH_TEXT, control_id, RICH, 0, 0, left, top, right, bottom)


STANDARD_HEADER = [rich(1046, 15, 8, 485, 28), rich(1047, 25, 30, 485, 54)]
STANDARD_BAR = [
    (KIND_PUSH_BUTTON, 1045, SHOWN | WS_TABSTOP, 0, 0, 242, 13, 322, 36),                   # Back
    (KIND_PUSH_BUTTON, 1, SHOWN | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 324, 13, 404, 36),  # Next
    (KIND_PUSH_BUTTON, 2, SHOWN | WS_TABSTOP, 0, 0, 414, 13, 490, 36),                     # Cancel
]
WELCOME_CONTROLS = [rich(1000, 20, 12, 480, 58), rich(1001, 20, 62, 480, 98),
                    rich(1002, 20, 104, 480, 216), rich(1003, 20, 222, 480, 248)]
PROGRESS_CONTROLS = [
    (KIND_STATIC, 1000, SHOWN, 0, 0, 20, 16, 70, 32),
    (KIND_STATIC, 1008, SHOWN, 0, 0, 74, 16, 480, 32),
    (KIND_PROGRESS, 1009, SHOWN | PBS_SMOOTH, 0, 0, 20, 40, 430, 58),
    (KIND_STATIC, 1010, SHOWN, 0, 0, 436, 40, 480, 58),
    rich(1001, 20, 70, 480, 248),
]
END_CONTROLS = [
    rich(1000, 20, 10, 480, 56), rich(1001, 20, 60, 480, 86), rich(1002, 20, 90, 480, 116),
    (KIND_PUSH_BUTTON, 1014, WS_CHILD | WS_TABSTOP, 0, 0, 20, 122, 160, 146),
    (KIND_CHECK_BOX, 1015, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 20, 152, 480, 170),
    rich(1003, 20, 226, 480, 248),
]


# ---- The minimal package ----

README = (
    "Golden Product\r\n"
    "==============\r\n"
    "\r\n"
    "This file is installed by the golden test package. Its bytes are fixed,\r\n"
    "so that its size and RotateSum in the file list are fixed too.\r\n"
    "Caf\u00e9 prices are quoted in \u20ac.\r\n"
).encode("cp1252")

TOOL = pe_with_version(0x00010002, 0x00030004, 0x0409, 0x04B0)

# Section 7 of the minimal variant: every text up to index 31, the message of
# an incomplete package.
GENERAL_TEXTS = [
    "Golden Product 1.0 Setup",          # 0: installer title
    "Choose a folder",                   # 1
    "", "",                              # 2, 3: not read
    "Checking...",                       # 4
    "Invalid directory.",                # 5
    "Create the folder?",                # 6
    "Overwrite write-protected files?",  # 7
    "", "",                              # 8, 9
    "In use:\n%s",                       # 10
    "Not enough disk space.",            # 11
    "Out of memory!",                    # 12
    "Cancel the installation?",          # 13
    "Exit the wizard?",                  # 14
    "Not completed.",                    # 15
    "Cannot open %s",                    # 16
    "Cannot create %s",                  # 17
    "Corrupt: %s",                       # 18
    "Cannot write %s",                   # 19
    "Disk full!",                        # 20
    "CRC error: %s",                     # 21
    "Access denied: %s",                 # 22
    "", "", "", "", "",                  # 23 to 27: not read
    "Insert disk %d.",                   # 28
    "",                                  # 29: never replace a newer file
    "%s has another language.",          # 30
    "This file contains invalid data.",  # 31: incomplete package
]

MINIMAL_CONFIG = {
    # removeOtherVariants | gradient | restartPromptWhenUnattended
    "config_flags": 0x1 | 0x4 | 0x8000,
    "gradient_start": colour(0x12, 0x34, 0x56),
    "gradient_end": colour(0xAB, 0xCD, 0xEF),
    "client_width": 500,
    "client_height": 360,
    "bar_flags": 0x1,  # etched line; visual styles limited to window frames
    "font": logfont(-12, 700, 1, 0, "Verdana"),
    "bar_colour": colour(0xE0, 0xE8, 0xF0),
    "bar_height": 46,
    "bar_controls": STANDARD_BAR,
    "installed_key_root": 0x80000002,  # HKEY_LOCAL_MACHINE
    "installed_key": "Software\\Golden Product",
    "required_file": "#InstallDir#\\base.dat",
    "download_url": None,
    "extension_key": bytes(10),
    "look": {
        "flags": 0x100,  # etched line under the header band
        "page_colour": SYSTEM_COLOUR,
        "text_colour": colour(0x10, 0x20, 0x30),
        "box_colour": SYSTEM_COLOUR,
        "header_height": 58,
        "header_colour": colour(0xFF, 0xFF, 0xFF),
        "header_text_colour": colour(0x00, 0x00, 0x80),
    },
    # page types 0 (welcome), 5 (progress), 6 (end)
    "pages": [(0, (WELCOME_CONTROLS, STANDARD_HEADER)),
              (5, (PROGRESS_CONTROLS, STANDARD_HEADER)),
              (6, (END_CONTROLS, STANDARD_HEADER))],
}

MINIMAL_VARIANT = {
    # folderEditable | rememberFolderInRegistry | registerUninstall | documentationButton
    "variant_flags": 0x2 | 0x4 | 0x20 | 0x40,
    "wizard_flags": 0x40 | 0x20000000,  # skip the End page on success; title in caption
    "product_name": "Golden Product",
    "variant_name": "Standard",
    "default_folder": "C:\\Golden Product",
    "folder_reg_root": 1,  # HKEY_CURRENT_USER
    "folder_reg_key": "Software\\Golden",
    "folder_reg_value": "Folder",
    "folder_ini_file": "golden.ini",
    "folder_ini_section": "Setup",
    "folder_ini_key": "Folder",
    "pages": [0, 5, 6],
    "sections": {
        0: ["Welcome", "",
            "<fontsize=12><b>Welcome to Golden Product</b></font>",
            "This installs Golden Product 1.0.",
            "Close other programs first.",
            "Click 'Next' to continue."],
        6: ["End", "Installation completed.",
            "Golden Product a \u00e9t\u00e9 install\u00e9."],
        7: GENERAL_TEXTS,
        8: ["< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"],
        9: [],  # present, with no texts
    },
}


def minimal_package():
    archive = Archive()
    # The archive holds the tool's member first and the readme's second, so the
    # first entry's data does not start at offset 0.
    tool = archive.add(METHOD_BZIP2, TOOL)
    readme = archive.add(METHOD_ZLIB, README)
    entries = [
        dict(readme,
             icon_index=3,
             flags=0x40 | OS_2000 | OS_XP,  # onlyIfAbsent; Windows 2000 and XP
             more_flags=0x2 | 0x1000,       # menu shortcut maximized; setReadOnly
             folder_kind=0,                 # installFolderKeep
             data_variant=0, data_index=0,
             # neither version block nor file times: strings at 44
             strings=["readme.txt", "Golden Product;Docs", "Read me.lnk", "", "", "", "", "", ""]),
        dict(tool,
             # compareVersion | compareLanguage | hasFileTimes | every system |
             # run stage 1 | waitForExit
             flags=0x2 | 0x4 | 0x8 | OS_ALL | (1 << 24) | 0x10000000,
             more_flags=1 << 2,  # desktop shortcut minimized
             folder_kind=0,
             data_variant=0, data_index=1,
             version=(0x00010002, 0x00030004, 0x0409),
             times=(FIXED_FILETIME, FIXED_FILETIME, FIXED_FILETIME),
             # both blocks: strings at 88
             strings=["bin\\tool.exe", "", "", "", "", "Tool.lnk", "-x", "bin\\tool.exe", "/quiet"]),
    ]
    chunks = [
        chunk(CHUNK_CONFIG, config_record(MINIMAL_CONFIG)),
        chunk(CHUNK_VARIANT_TEXTS, variant_record(MINIMAL_VARIANT)),
        chunk(CHUNK_FILE_LIST, file_list(entries)),
    ]
    return package(chunks, bytes(archive.data), sealed=True)


# ---- The compressed package with two variants ----

SHARED = bytes((i * 7 + 3) & 0xFF for i in range(700))  # shared by both variants
COMPONENT = b"component library " * 40

COMPRESSED_CONFIG = {
    "config_flags": 0x2 | 0x8 | 0x4000,  # fullScreen | maximized | unattended
    "gradient_start": 0,
    "gradient_end": 0,
    "client_width": 640,
    "client_height": 480,
    "bar_flags": 0x2,
    "font": logfont(-11, 400, 0, 0, "Arial"),
    "bar_colour": SYSTEM_COLOUR,
    "bar_height": 40,
    "bar_controls": [],
    "installed_key_root": 0,
    "installed_key": None,
    "required_file": None,
    "download_url": "http://example.com/parts/",
    "extension_key": bytes(range(1, 11)),
    "look": {"flags": 0x20 | 0x800, "page_colour": colour(1, 2, 3), "text_colour": SYSTEM_COLOUR,
             "box_colour": colour(4, 5, 6), "header_height": 50, "header_colour": SYSTEM_COLOUR,
             "header_text_colour": SYSTEM_COLOUR},
    # only the version choice page (type 10), with one radio button and no header controls
    "pages": [(10, ([(5, 1021, SHOWN | 0x9, 0, 0, 20, 30, 300, 48)], []))],
}


def compressed_variant(variant_name, folder, title):
    return {
        "variant_flags": 0x1,  # countFullSizes
        "wizard_flags": 0,
        "product_name": "Golden Product",
        "variant_name": variant_name,
        "default_folder": folder,
        "folder_reg_root": 3,
        "pages": [10, 5, 6],
        "sections": {7: [title, "Pick a folder"], 10: ["Version", "Choose one."]},
    }


def compressed_package():
    archive = Archive()
    shared = archive.add(METHOD_ZLIB, SHARED)
    component = archive.add(METHOD_BZIP2, COMPONENT)
    first_list = [
        dict(shared,
             flags=0x8 | OS_ALL,  # file times only: strings at 68
             folder_kind=4,       # installFolderFlat
             data_variant=0, data_index=0,
             # creation, last access, last write: three different moments
             times=(FIXED_FILETIME, FIXED_FILETIME + 10_000_000, FIXED_FILETIME + 20_000_000),
             strings=["data\\shared.dat", "", "", "", "", "", "", "", ""]),
        dict(component,
             flags=0x2 | 0x1000 | OS_95,  # version block only: strings at 64
             more_flags=0x4000,           # typeLibrary
             folder_kind=2,               # sharedSystemFolder
             data_variant=0, data_index=1,
             version=(0x00050006, 0x00070008, 0x0407),
             strings=["comp.dll", "", "", "", "", "", "", "", "reg"]),
    ]
    second_list = [
        dict(shared,  # the same stored copy as variant 0's first entry
             flags=OS_ALL,
             folder_kind=8,  # customFolderKind: string 9 follows
             data_variant=0, data_index=0,
             strings=["shared.dat", "", "", "", "", "", "", "", "", "#Windows#\\Golden"]),
        dict(archive_offset=0, stored_size=0, file_size=0, file_sum=0,
             flags=0x200 | OS_ALL,  # logOnly: no data
             folder_kind=0,
             data_variant=1, data_index=1,
             strings=["logs\\golden.log", "", "", "", "", "", "", "", ""]),
    ]
    chunks = [
        framed_chunk(CHUNK_CONFIG, config_record(COMPRESSED_CONFIG), METHOD_ZLIB),
        framed_chunk(CHUNK_VARIANT_TEXTS,
                     variant_record(compressed_variant("English", "C:\\Golden\\EN", "Golden Setup")),
                     METHOD_BZIP2),
        framed_chunk(CHUNK_FILE_LIST, file_list(first_list), METHOD_ZLIB),
        framed_chunk(CHUNK_VARIANT_TEXTS,
                     variant_record(compressed_variant("Deutsch", "C:\\Golden\\DE", "Golden Installation")),
                     METHOD_ZLIB),
        framed_chunk(CHUNK_FILE_LIST, file_list(second_list), METHOD_BZIP2),
    ]
    return package(chunks, bytes(archive.data))


CUT_BYTES = 7  # cut inside the last archive member


def outputs():
    minimal = minimal_package()
    return {
        "minimal.pkg": minimal,
        "compressed.pkg": compressed_package(),
        "cut.pkg": minimal[:-CUT_BYTES],
        os.path.join("files", "readme.txt"): README,
        os.path.join("files", "bin", "tool.exe"): TOOL,
    }


def main(argv):
    out = os.path.dirname(os.path.abspath(__file__))
    if len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        sys.stderr.write("usage: make_golden.py [--out FOLDER]\n")
        return 2
    for name, data in outputs().items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
