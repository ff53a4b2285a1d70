#!/usr/bin/env python3
"""Puts the unwind records (FDEs) of an x86-64 ELF executable in the order of
the code they describe, in place.

lld writes .eh_frame in the order of its input files, so the records of the
functions that the start-up links next to each other lie scattered over the
whole section. A start that throws (every request fails without a network)
looks up a few dozen of them, and the kernel maps each touched page together
with its neighbours. In code order those records share a few pages.

Only the position of each record changes: CIEs first, then the FDEs by start
address. The pc-relative pointers inside the records and the lookup table in
.eh_frame_hdr are rewritten to match. The result is decoded again and compared
with the original, record by record; anything this script does not understand
(another pointer encoding, a relocation into the section, a 64-bit record)
leaves the file as it was, with a note on stderr.

usage: sort_unwind_frames.py EXECUTABLE
"""
import struct
import sys

DW_EH_PE_omit = 0xFF
DW_EH_PE_pcrel = 0x10
DW_EH_PE_datarel = 0x30
FORMATS = {0x03: ('<I', 4), 0x0B: ('<i', 4), 0x04: ('<Q', 8), 0x0C: ('<q', 8)}


class Unsupported(Exception):
    pass


def skip_leb128(data, pos):
    """The position after the LEB128 number (signed or not) at `pos`."""
    while data[pos] & 0x80:
        pos += 1
    return pos + 1


def pcrel_format(encoding):
    """The struct format and size of a pc-relative pointer; other encodings are
    not handled. An indirect pointer moves like a direct one."""
    if encoding & 0x0F not in FORMATS or encoding & 0x70 != DW_EH_PE_pcrel:
        raise Unsupported('pointer encoding 0x%02x' % encoding)
    return FORMATS[encoding & 0x0F]


class Section:
    def __init__(self, name, addr, offset, size, kind=0):
        self.name, self.addr, self.offset, self.size, self.type = name, addr, offset, size, kind


def read_sections(image):
    if image[:4] != b'\x7fELF' or image[4] != 2 or image[5] != 1 or struct.unpack_from('<H', image, 18)[0] != 62:
        raise Unsupported('not a little-endian x86-64 ELF file')
    shoff, = struct.unpack_from('<Q', image, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from('<HHH', image, 0x3A)
    headers = [struct.unpack_from('<IIQQQQIIQQ', image, shoff + i * shentsize) for i in range(shnum)]
    names = headers[shstrndx][4]
    sections = {}
    for h in headers:
        name = image[names + h[0]:image.index(b'\0', names + h[0])].decode()
        sections[name] = Section(name, h[3], h[4], h[5], h[1])
    return sections


def check_no_relocations_into(image, sections, targets):
    for section in sections.values():
        if section.type != 4:  # SHT_RELA
            continue
        for i in range(section.size // 24):
            offset, = struct.unpack_from('<Q', image, section.offset + i * 24)
            for target in targets:
                if target.addr <= offset < target.addr + target.size:
                    raise Unsupported('a relocation in %s points into %s' % (section.name, target.name))


class Record:
    """One CIE or FDE; `fields` lists its pc-relative pointers as (offset
    within the record, struct format, absolute target)."""

    def __init__(self, raw, address):
        self.raw, self.address, self.fields = raw, address, []


def parse_cie(record, data):
    pos = 9  # length, id, version
    version = data[8]
    if version not in (1, 3):
        raise Unsupported('CIE version %d' % version)
    end = data.index(b'\0', pos)
    augmentation = data[pos:end].decode()
    pos = end + 1
    pos = skip_leb128(data, pos)  # code alignment
    pos = skip_leb128(data, pos)  # data alignment
    pos = pos + 1 if version == 1 else skip_leb128(data, pos)  # return address register
    record.fde_encoding, record.lsda_encoding = 0, DW_EH_PE_omit
    if not augmentation.startswith('z'):
        if augmentation:
            raise Unsupported('CIE augmentation "%s"' % augmentation)
        return
    pos = skip_leb128(data, pos)  # augmentation data length
    for letter in augmentation[1:]:
        if letter == 'R':
            record.fde_encoding = data[pos]
            pos += 1
        elif letter == 'L':
            record.lsda_encoding = data[pos]
            pos += 1
        elif letter == 'P':
            encoding = data[pos]
            pos += 1
            fmt, size = pcrel_format(encoding)
            value, = struct.unpack_from(fmt, data, pos)
            record.fields.append((pos, fmt, record.address + pos + value))
            pos += size
        elif letter == 'S':
            pass
        else:
            raise Unsupported('CIE augmentation "%s"' % augmentation)


def parse_records(eh_frame):
    data = eh_frame.data
    records, pos = [], 0
    while pos < len(data):
        length, = struct.unpack_from('<I', data, pos)
        if length == 0:
            if pos + 4 != len(data):
                raise Unsupported('data after the terminator')
            break
        if length == 0xFFFFFFFF:
            raise Unsupported('a 64-bit record')
        if length % 4:
            raise Unsupported('a record of odd length')
        record = Record(data[pos:pos + 4 + length], eh_frame.addr + pos)
        record_id, = struct.unpack_from('<I', data, pos + 4)
        # An FDE's CIE is named by its distance back; found once all are read.
        record.cie, record.cie_address = None, (record.address + 4 - record_id if record_id else None)
        if record_id == 0:
            parse_cie(record, record.raw)
        records.append(record)
        pos += 4 + length
    else:
        raise Unsupported('no terminator')
    by_address = {r.address: r for r in records}
    for record in records:
        if record.cie_address is None:
            continue
        cie = by_address.get(record.cie_address)
        if cie is None or cie.cie_address is not None:
            raise Unsupported('an FDE whose CIE pointer is not a CIE')
        record.cie = cie
        fmt, size = pcrel_format(cie.fde_encoding)
        value, = struct.unpack_from(fmt, record.raw, 8)
        # A zero start marks a record the unwinder skips; it stays zero.
        record.pc = record.address + 8 + value if value else 0
        if value:
            record.fields.append((8, fmt, record.pc))
        pos = 8 + 2 * size
        if pos > len(record.raw):
            raise Unsupported('a truncated FDE')
        if cie.lsda_encoding != DW_EH_PE_omit:
            pos = skip_leb128(record.raw, pos)  # augmentation data length
            lfmt, _ = pcrel_format(cie.lsda_encoding)
            value, = struct.unpack_from(lfmt, record.raw, pos)
            # A zero LSDA pointer means "none" and must stay zero.
            if value:
                record.fields.append((pos, lfmt, record.address + pos + value))
    return records


def layout(records, base):
    """CIEs in their order, then FDEs by start address; returns the new bytes
    and each record's new address."""
    cies = [r for r in records if r.cie is None]
    fdes = sorted((r for r in records if r.cie is not None), key=lambda r: r.pc)
    new_address, pos = {}, base
    for record in cies + fdes:
        new_address[id(record)] = pos
        pos += len(record.raw)
    out = bytearray()
    for record in cies + fdes:
        here = new_address[id(record)]
        raw = bytearray(record.raw)
        if record.cie is not None:
            struct.pack_into('<I', raw, 4, here + 4 - new_address[id(record.cie)])
        for offset, fmt, target in record.fields:
            struct.pack_into(fmt, raw, offset, target - (here + offset))
        out += raw
    out += b'\0\0\0\0'
    return bytes(out), new_address


def describe(records):
    """What each record means, independent of where it lies."""
    def body(record):
        raw = bytearray(record.raw)
        for offset, fmt, _ in record.fields:
            struct.pack_into(fmt, raw, offset, 0)
        if record.cie is not None:
            struct.pack_into('<I', raw, 4, 0)
        return bytes(raw)
    described = []
    for record in records:
        targets = tuple(target for _, _, target in record.fields)
        cie = None if record.cie is None else (body(record.cie), tuple(t for _, _, t in record.cie.fields))
        described.append((body(record), targets, cie))
    return sorted(described)


def rewrite_header(header, new_address_of):
    data = bytearray(header.data)
    version, frame_encoding, count_encoding, table_encoding = data[:4]
    if version != 1 or table_encoding != (DW_EH_PE_datarel | 0x0B) or count_encoding != 0x03:
        raise Unsupported('.eh_frame_hdr encodings %r' % bytes(data[:4]))
    _, size = pcrel_format(frame_encoding)
    pos = 4 + size
    count, = struct.unpack_from('<I', data, pos)
    pos += 4
    if pos + count * 8 != len(data):
        raise Unsupported('an .eh_frame_hdr of unexpected size')
    for i in range(count):
        entry = pos + i * 8
        _, fde = struct.unpack_from('<ii', data, entry)
        old = header.addr + fde
        if old not in new_address_of:
            raise Unsupported('an .eh_frame_hdr entry that points at no FDE')
        struct.pack_into('<i', data, entry + 4, new_address_of[old] - header.addr)
    return bytes(data)


def check_header(header_bytes, header, records_by_new_address):
    pos = 4 + pcrel_format(header_bytes[1])[1]
    count, = struct.unpack_from('<I', header_bytes, pos)
    pos += 4
    for i in range(count):
        pc, fde = struct.unpack_from('<ii', header_bytes, pos + i * 8)
        record = records_by_new_address.get(header.addr + fde)
        if record is None or record.cie is None or record.pc != header.addr + pc:
            raise Unsupported('the rewritten lookup table does not match')


def sort_unwind_frames(path):
    with open(path, 'rb') as f:
        image = bytearray(f.read())
    sections = read_sections(image)
    eh_frame, header = sections.get('.eh_frame'), sections.get('.eh_frame_hdr')
    if not eh_frame or not header:
        raise Unsupported('no .eh_frame or .eh_frame_hdr')
    if eh_frame.addr - eh_frame.offset != header.addr - header.offset:
        raise Unsupported('.eh_frame and .eh_frame_hdr are loaded at different offsets')
    check_no_relocations_into(image, sections, (eh_frame, header))
    eh_frame.data = bytes(image[eh_frame.offset:eh_frame.offset + eh_frame.size])
    header.data = bytes(image[header.offset:header.offset + header.size])

    records = parse_records(eh_frame)
    new_bytes, new_address = layout(records, eh_frame.addr)
    if len(new_bytes) > eh_frame.size or any(image[eh_frame.offset + len(new_bytes):eh_frame.offset + eh_frame.size]):
        raise Unsupported('the section holds more than its records')
    new_header = rewrite_header(header, {r.address: new_address[id(r)] for r in records})

    # Decode what was written and compare it with the original.
    rewritten = Section('.eh_frame', eh_frame.addr, 0, len(new_bytes))
    rewritten.data = new_bytes
    again = parse_records(rewritten)
    if describe(again) != describe(records):
        raise Unsupported('the rewritten records differ from the original')
    check_header(new_header, header, {r.address: r for r in again})

    image[eh_frame.offset:eh_frame.offset + len(new_bytes)] = new_bytes
    image[header.offset:header.offset + header.size] = new_header
    with open(path, 'r+b') as f:
        f.write(image)
    fdes = sum(1 for r in records if r.cie is not None)
    print('sort_unwind_frames: %d records of %s in code order' % (fdes, path))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        sort_unwind_frames(sys.argv[1])
    except (Unsupported, struct.error, IndexError, ValueError) as reason:
        print('sort_unwind_frames: %s left as it was: %s' % (sys.argv[1], reason), file=sys.stderr)


if __name__ == '__main__':
    main()
