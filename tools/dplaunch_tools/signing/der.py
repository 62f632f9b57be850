"""A strict reader of DER, the encoding of a signature, written by hand so
that what a library would take leniently is refused in words: every
element's tag in its one-byte form, its length definite and in its
shortest form, its contents within the element that holds them, and the
contents of a constructed element made of elements whole, to the byte."""

from dplaunch_tools.pe.file import Unreadable

# No signature nests deeper; a file that does is no signature.
DEEPEST = 32
CONSTRUCTED = 0x20
OBJECT_IDENTIFIER = 0x06


def read_header(data, offset, end, lenient=False):
    """(tag, start of the contents, end of the contents) of the element at
    OFFSET, which must end by END. LENIENT takes any tag in one byte and a
    length in a longer form than it needs, as BER has them."""
    if offset + 2 > end:
        raise Unreadable(f"an element at byte {offset} is cut short")
    tag, first = data[offset], data[offset + 1]
    if tag & 0x1F == 0x1F or (tag == 0 and not lenient):
        raise Unreadable(f"an element at byte {offset} has a tag DER does not use ({tag:#04x})")
    start = offset + 2
    if first < 0x80:
        length = first
    else:
        count = first & 0x7F
        if count == 0 or count > 4:
            raise Unreadable(f"an element at byte {offset} has no definite length")
        if start + count > end:
            raise Unreadable(f"an element at byte {offset} is cut short")
        length = int.from_bytes(data[start : start + count], "big")
        if not lenient and (length < 0x80 or length >> (8 * (count - 1)) == 0):
            raise Unreadable(f"an element at byte {offset} gives its length in a longer form")
        start += count
    if start + length > end:
        raise Unreadable(f"an element at byte {offset} is longer than what holds it")
    return tag, start, start + length


def check_identifier(data, start, end):
    """An OBJECT IDENTIFIER's contents: numbers of 7 bits a byte, each but
    its last byte with the top bit set, and none begun by a byte of 0x80."""
    contents = data[start:end]
    if not contents or contents[-1] & 0x80:
        raise Unreadable(f"an object identifier at byte {start} is cut short")
    for index, byte in enumerate(contents):
        if byte == 0x80 and (index == 0 or contents[index - 1] < 0x80):
            raise Unreadable(f"an object identifier at byte {start} has a number in a longer form")


def check_element(data, opaque=()):
    """The end of the one element that DATA begins with, once each element
    inside it has been read as DER: the bytes after it are the caller's.
    The elements that begin at the offsets OPAQUE have their headers read
    leniently and their contents not at all."""
    _, start, end = read_header(data, 0, len(data))
    # Each constructed element's contents, to be read whole: (start, end,
    # depth).
    pending = [(start, end, 1)] if data[0] & CONSTRUCTED else []
    while pending:
        offset, limit, depth = pending.pop()
        if depth > DEEPEST:
            raise Unreadable(f"elements nest deeper than {DEEPEST} at byte {offset}")
        while offset < limit:
            tag, inner, after = read_header(data, offset, limit, offset in opaque)
            if offset in opaque:
                pass
            elif tag & CONSTRUCTED:
                pending.append((inner, after, depth + 1))
            elif tag == OBJECT_IDENTIFIER:
                check_identifier(data, inner, after)
            offset = after
    return end


def read_children(data, start=0, end=None, lenient=False):
    """(tag, offset, start of the contents, end) of each element of which
    DATA[START:END], the contents of a constructed element, is made; each
    header read as read_header reads it with LENIENT."""
    end = len(data) if end is None else end
    children = []
    offset = start
    while offset < end:
        tag, inner, after = read_header(data, offset, end, lenient)
        children.append((tag, offset, inner, after))
        offset = after
    return children
