"""Reading the build's COFF objects for reach.py: each object's sections cut into atoms at the
symbols they define, what each atom refers to (by relocation, and by the disassembly's calls
within a code section), and the calls the debug information shows the compiler inlined."""

import bisect
import re
import struct
import subprocess

# ---------------------------------------------------------------------------------------------
# COFF objects (the same tables objdump -h -t -r prints, read straight from the file)

SCN_CODE = 0x20
SCN_MEM_WRITE = 0x80000000
SCN_LNK_COMDAT = 0x1000
SCN_NRELOC_OVFL = 0x01000000
CLASS_EXTERNAL = 2
CLASS_WEAK_EXTERNAL = 105
SELECT_ASSOCIATIVE = 5
BIGOBJ_CLASS_ID = bytes.fromhex('c7a1bad1eebaa94baf20faf66aa4dcb8')


def skipped_section(name):
    """Sections that are neither roots nor walked: unwind data, debug data, linker notes."""
    return (name.startswith(('.pdata', '.xdata', '.debug', '.drectve', '.rdata$zzz', '.gnu'))
            or name == '.llvm_addrsig')


def coff_layout(data):
    """Where a COFF object's tables lie: (section count, symbol table offset, symbol count, section
    table offset, symbol entry size, symbol entry format, string table offset); a big object
    (-mbig-obj) has wider section numbers."""
    sig1, sig2 = struct.unpack_from('<HH', data, 0)
    if sig1 == 0 and sig2 == 0xFFFF and data[12:28] == BIGOBJ_CLASS_ID:
        nsec, symptr, nsym = struct.unpack_from('<III', data, 44)
        sec_table, sym_size, sym_fmt = 56, 20, '<8sIiHBB'
    else:
        nsec, _, symptr, nsym, opt = struct.unpack_from('<HIIIH', data, 2)
        sec_table, sym_size, sym_fmt = 20 + opt, 18, '<8sIhHBB'
    return nsec, symptr, nsym, sec_table, sym_size, sym_fmt, symptr + nsym * sym_size


def read_sections(data, layout, string_at):
    """[name, characteristics, [0]] and (raw data offset, size, relocations offset, relocation count)
    of each section, by section number - 1."""
    nsec, _, _, sec_table = layout[:4]
    sections = []
    raw_info = []
    for i in range(nsec):
        (raw, _, _, size, rawptr, relptr, _, nrel, _, chars) = struct.unpack_from('<8sIIIIIIHHI', data, sec_table + 40 * i)
        name = raw.rstrip(b'\0').decode('latin-1')
        if name.startswith('//'):
            off = 0
            for ch in name[2:]:
                off = off * 64 + 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'.index(ch)
            name = string_at(off)
        elif name.startswith('/'):
            name = string_at(int(name[1:]))
        if chars & SCN_NRELOC_OVFL and nrel == 0xFFFF:
            nrel = struct.unpack_from('<I', data, relptr)[0] - 1
            relptr += 10
        sections.append([name, chars, [0]])
        raw_info.append((rawptr, size, relptr, nrel))
    return sections, raw_info


def read_symbols(data, layout, sections, symbol_name):
    """Symbols: where each is defined (section 0: undefined), its class, value and name. Fills each
    section's atom starts (sorted) and returns (symbols, glob, undefs, weak_default, assoc):
    symbols {index: (section number, value, name, class, is function, is section)}, glob {index:
    external name}, undefs [external name used here], weak_default {index: default's index}, assoc
    {section number: [associated section numbers]}."""
    nsec, symptr, nsym, _, sym_size, sym_fmt, _ = layout
    symbols = {}
    glob = {}
    undefs = []
    weak_default = {}
    assoc = {}
    i = 0
    while i < nsym:
        raw, value, secnum, typ, cls, naux = struct.unpack_from(sym_fmt, data, symptr + i * sym_size)
        if cls in (CLASS_EXTERNAL, CLASS_WEAK_EXTERNAL):
            name = symbol_name(raw)
            glob[i] = name
            if secnum <= 0:
                undefs.append(name)
                if cls == CLASS_WEAK_EXTERNAL and naux:
                    weak_default[i] = struct.unpack_from('<I', data, symptr + (i + 1) * sym_size)[0]
        if 0 < secnum <= nsec:
            name = glob.get(i) or symbol_name(raw)
            is_section = naux > 0 and cls == 3 and value == 0 and name == sections[secnum - 1][0]
            symbols[i] = (secnum, value, name, cls, (typ & 0x30) == 0x20, is_section)
            if not is_section:
                sections[secnum - 1][2].append(value)
            elif data[symptr + (i + 1) * sym_size + 14] == SELECT_ASSOCIATIVE:
                aux = symptr + (i + 1) * sym_size
                number = struct.unpack_from('<H', data, aux + 12)[0]
                if sym_size == 20:
                    number |= struct.unpack_from('<H', data, aux + 16)[0] << 16
                assoc.setdefault(number, []).append(secnum)
        i += 1 + naux
    for sec in sections:
        sec[2] = sorted(set(sec[2]))
    return symbols, glob, undefs, weak_default, assoc


def add_relocation_edges(data, sections, raw_info, symbols, read, atom, target, add):
    """What each atom refers to by relocation, and the sections associated with a COMDAT's."""
    glob, weak_default, assoc = read
    for num, ((name, chars, starts), (rawptr, size, relptr, nrel)) in enumerate(zip(sections, raw_info), start=1):
        if skipped_section(name):
            continue
        for r in range(nrel):
            offset, symidx, rtype = struct.unpack_from('<IIH', data, relptr + 10 * r)
            src = atom(num, offset)
            if symidx in glob and (symidx not in symbols or symbols[symidx][3] == CLASS_EXTERNAL):
                add(src, ('g', glob[symidx]))
                d = weak_default.get(symidx)
                if d is not None:
                    if d in glob:
                        add(src, ('g', glob[d]))
                    elif d in symbols:
                        add(src, target(symbols[d][0], symbols[d][1]))
            elif symidx in symbols:
                tsec, value = symbols[symidx][0], symbols[symidx][1]
                # A reference through a section's or a local symbol: the offset it adds is kept in
                # the referring bytes.
                addend = 0
                if rawptr and offset < size:
                    if rtype == 1 and offset + 8 <= size:
                        addend = struct.unpack_from('<q', data, rawptr + offset)[0]
                    elif rtype in (2, 3, 4, 5, 6, 7, 8, 9) and offset + 4 <= size:
                        addend = struct.unpack_from('<i', data, rawptr + offset)[0]
                add(src, target(tsec, value + addend))
        for child in assoc.get(num, ()):
            if not skipped_section(sections[child - 1][0]):
                for a in range(len(sections[child - 1][2])):
                    add((num, 0), ('a', child, a))


def add_disassembly_edges(path, objdump, sections, atom, target, add):
    """Code sections holding several functions: a call, jump or address between two of them needs
    no relocation, so those are read from the disassembly."""
    shared = [num for num, (name, chars, starts) in enumerate(sections, start=1)
              if chars & SCN_CODE and len(starts) > 1 and not skipped_section(name)]
    if not shared:
        return
    by_name = {}
    for num in shared:
        by_name.setdefault(sections[num - 1][0], num)
    cmd = [objdump, '-d', '-r', '--no-show-raw-insn', '-w']
    for name in by_name:
        cmd += ['-j', name]
    out = subprocess.run(cmd + [path], capture_output=True, text=True, check=True).stdout
    num = None
    pending = None
    for line in out.split('\n'):
        if line.startswith('Disassembly of section '):
            num = by_name.get(line[len('Disassembly of section '):].rstrip(':'))
            pending = None
            continue
        if num is None:
            continue
        m = INSN.match(line)
        if m:
            if pending:
                add(atom(num, pending[0]), target(num, pending[1]))
                pending = None
            t = TARGET.search(m.group(2))
            # A relocation printed on the instruction's own line names what it refers to; the
            # address objdump shows there is only the unrelocated displacement's.
            if t and not RELOC_INLINE.search(m.group(2)):
                pending = (int(m.group(1), 16), int(t.group(1), 16))
        elif RELOC_LINE.match(line):
            pending = None
    if pending:
        add(atom(num, pending[0]), target(num, pending[1]))


def read_object(path, disassemble=True, objdump='x86_64-w64-mingw32-objdump'):
    """The parts of a COFF object the walk needs, by atom: a piece of a section from one symbol
    defined in it to the next (a function, a vtable, a table; a whole section when it defines one):
    sections: [(name, characteristics, [atom start offsets])] by section number - 1,
    defs: {global name: (section number, atom)} (external symbols defined here),
    funcs: [(name, section number, atom)] every function symbol defined here,
    undefs: [global name] (external symbols used here),
    locals: [(name, section number, atom)] what a function holds of its own in code or writable
            data (its static variables, their guards, its lambdas: _ZZ<function>E...,
            _ZGVZ<function>E...),
    edges: {(section number, atom): [('a', section number, atom) | ('g', global name)]}."""
    with open(path, 'rb') as f:
        data = f.read()
    layout = coff_layout(data)
    strtab = layout[6]

    def string_at(off):
        end = data.index(b'\0', strtab + off)
        return data[strtab + off:end].decode('latin-1')

    def symbol_name(raw):
        if raw[:4] == b'\0\0\0\0':
            return string_at(struct.unpack_from('<I', raw, 4)[0])
        return raw.rstrip(b'\0').decode('latin-1')

    sections, raw_info = read_sections(data, layout, string_at)
    symbols, glob, undefs, weak_default, assoc = read_symbols(data, layout, sections, symbol_name)

    def atom(secnum, offset):
        return (secnum, max(bisect.bisect_right(sections[secnum - 1][2], offset) - 1, 0))

    def target(secnum, offset):
        """The atom a reference to offset in a section means: in data, the one holding it; in
        code, the function starting there (a jump table's entries and the jumps of a split-off
        part back into its function point inside one, and mean nothing beyond it)."""
        starts = sections[secnum - 1][2]
        i = bisect.bisect_right(starts, offset) - 1
        if sections[secnum - 1][1] & SCN_CODE and (i < 0 or starts[i] != offset):
            return None
        return ('a', secnum, max(i, 0))

    defs = {}
    funcs = []
    locals_ = []
    for idx, (secnum, value, name, cls, is_func, is_section) in symbols.items():
        if is_section:
            continue
        node = atom(secnum, value)
        if cls == CLASS_EXTERNAL:
            defs[name] = node
        if is_func:
            funcs.append((name, node[0], node[1]))
        # A read-only table's atom also holds the nameless constants after it, which any function
        # of the object may use: only code and writable data say their function ran.
        if name.startswith(LOCAL_ENTITY) and sections[secnum - 1][1] & (SCN_CODE | SCN_MEM_WRITE):
            locals_.append((name, node[0], node[1]))

    edges = {}

    def add(src, dst):
        if dst is not None:
            edges.setdefault(src, set()).add(dst)

    add_relocation_edges(data, sections, raw_info, symbols, (glob, weak_default, assoc), atom, target, add)
    if disassemble:
        add_disassembly_edges(path, objdump, sections, atom, target, add)

    packed = {}
    for src, dsts in edges.items():
        dsts.discard(('a',) + src)
        if dsts:
            packed[src] = sorted(dsts)
    return {'sections': [(n, c, st) for n, c, st in sections], 'defs': defs, 'funcs': funcs,
            'undefs': undefs, 'edges': packed, 'locals': locals_}


# The names of what belongs to one function: its static variables, their guards, its lambdas and
# local classes' members.
LOCAL_ENTITY = ('_ZZ', '_ZGVZ')


def local_owner(name, is_function):
    """The mangled name of the function a local entity's name (_ZZ<encoding>E<entity>) belongs to:
    the first <encoding> that is_function knows, or None."""
    rest = name[3:] if name.startswith('_ZZ') else name[5:] if name.startswith('_ZGVZ') else None
    if rest is None:
        return None
    i = rest.find('E')
    while i >= 0:
        if is_function('_Z' + rest[:i]):
            return '_Z' + rest[:i]
        i = rest.find('E', i + 1)
    return None


INSN = re.compile(r'^\s*([0-9a-f]+):\t(.*)$')
TARGET = re.compile(r'(?:^\S+\s+|# )([0-9a-f]+) <[^>]*>')
RELOC_LINE = re.compile(r'^\s*[0-9a-f]+: (?:IMAGE_REL|R_X86)')
RELOC_INLINE = re.compile(r'\t[0-9a-f]+: (?:IMAGE_REL|R_X86)')


# ---------------------------------------------------------------------------------------------
# Inlined calls (from the debug information): a function the compiler copied into its callers in
# the same object runs there, though its own copy is never called

DW_TAG_subprogram = 0x2e
DW_TAG_inlined_subroutine = 0x1d
DW_AT_low_pc = 0x11
DW_AT_abstract_origin = 0x31
DW_AT_specification = 0x47
DW_AT_linkage_name = 0x6e
DW_AT_MIPS_linkage_name = 0x2007
FIXED_FORM_SIZE = {0x0b: 1, 0x05: 2, 0x06: 4, 0x07: 8, 0x0c: 1, 0x0e: 4, 0x10: 4, 0x11: 1, 0x12: 2, 0x13: 4,
                   0x14: 8, 0x17: 4, 0x19: 0, 0x1c: 4, 0x1d: 4, 0x1e: 16, 0x1f: 4, 0x20: 8, 0x21: 0, 0x24: 8,
                   0x25: 1, 0x26: 2, 0x27: 3, 0x28: 4, 0x29: 1, 0x2a: 2, 0x2b: 3, 0x2c: 4, 0x1f20: 4, 0x1f21: 4}
ULEB_FORMS = {0x0f, 0x15, 0x1a, 0x1b, 0x22, 0x23, 0x1f01, 0x1f02}


def uleb(data, pos):
    result = shift = 0
    while True:
        b = data[pos]
        pos += 1
        result |= (b & 0x7f) << shift
        if b < 0x80:
            return result, pos
        shift += 7


def debug_sections(data, layout):
    """{name: (raw data offset, size, relocations offset, relocation count)} of an object's
    sections, the first of each name."""
    nsec, _, _, sec_table, _, _, strtab = layout
    secs = {}
    for i in range(nsec):
        raw, _, _, size, rawptr, relptr, _, nrel = struct.unpack_from('<8sIIIIIIH', data, sec_table + 40 * i)
        name = raw.rstrip(b'\0').decode('latin-1')
        if name.startswith('/') and not name.startswith('//'):
            off = int(name[1:])
            name = data[strtab + off:data.index(b'\0', strtab + off)].decode('latin-1')
        secs.setdefault(name, (rawptr, size, relptr, nrel))
    return secs


def debug_info_relocations(data, layout, secs):
    """Where each function with code starts: its low_pc is relocated against its section.
    {offset in .debug_info: (section number, symbol value)}."""
    _, symptr, nsym, _, sym_size, sym_fmt, _ = layout
    sym_at = {}
    for i in range(nsym):
        _, value, secnum, _, _, _ = struct.unpack_from(sym_fmt, data, symptr + i * sym_size)
        if secnum > 0:
            sym_at[i] = (secnum, value)
    info_relocs = {}
    _, _, relptr, nrel = secs['.debug_info']
    for r in range(nrel):
        offset, symidx = struct.unpack_from('<II', data, relptr + 10 * r)
        if symidx in sym_at:
            info_relocs[offset] = sym_at[symidx]
    return info_relocs


def abbrev_reader(data, abbrev_at):
    """abbrevs(offset, address size): {code: (tag, has children, [(attribute, form)], fixed size or
    None)} of the abbreviation table at that offset, read once."""
    abbrev_tables = {}

    def abbrevs(offset, addr_size):
        if (offset, addr_size) in abbrev_tables:
            return abbrev_tables[offset, addr_size]
        table = {}
        pos = abbrev_at + offset
        while True:
            code, pos = uleb(data, pos)
            if code == 0:
                break
            tag, pos = uleb(data, pos)
            children = data[pos]
            pos += 1
            attrs = []
            while True:
                at, pos = uleb(data, pos)
                form, pos = uleb(data, pos)
                if at == 0 and form == 0:
                    break
                if form == 0x21:
                    _, pos = uleb(data, pos)  # the constant lives here, not in the entry
                attrs.append((at, form))
            # Entries other than functions are skipped; with fixed-size values, in one step.
            fixed = None
            if tag not in (DW_TAG_subprogram, DW_TAG_inlined_subroutine):
                sizes = [addr_size if form == 0x01 else FIXED_FORM_SIZE.get(form) for _, form in attrs]
                if None not in sizes:
                    fixed = sum(sizes)
            table[code] = (tag, children, attrs, fixed)
        abbrev_tables[offset, addr_size] = table
        return table

    return abbrevs


def skip_value(data, pos, form, addr_size):
    """The position after an attribute's value of that form; None for a form this reader does not
    know."""
    size = FIXED_FORM_SIZE.get(form)
    if size is not None:
        return pos + size
    if form == 0x01:
        return pos + addr_size
    if form in ULEB_FORMS or form == 0x0d:
        return uleb(data, pos)[1]
    if form == 0x08:
        return data.index(b'\0', pos) + 1
    if form in (0x09, 0x18):
        n, pos = uleb(data, pos)
        return pos + n
    if form == 0x0a:
        return pos + 1 + data[pos]
    if form == 0x03:
        return pos + 2 + struct.unpack_from('<H', data, pos)[0]
    if form == 0x04:
        return pos + 4 + struct.unpack_from('<I', data, pos)[0]
    return None


class DebugInfo:
    """What the walk over .debug_info keeps: each entry's linkage name, the entry it specifies or
    copies, where each function with code starts, and (caller entry, inlined entry) pairs."""

    def __init__(self, data, info_at, info_relocs, str_at):
        self.data, self.info_at, self.info_relocs, self.str_at = data, info_at, info_relocs, str_at
        self.names = {}    # entry offset -> linkage name
        self.links = {}    # entry offset -> its DW_AT_specification or DW_AT_abstract_origin
        self.code_at = {}  # entry offset of a function with code -> (section, offset)
        self.pairs = []

    def cstr(self, pos):
        return self.data[pos:self.data.index(b'\0', pos)].decode('latin-1')

    def read_entry(self, entry, pos, attrs, addr_size, unit_start):
        """Reads one function's attributes: (position after them, has low_pc, link); None for a form
        this reader does not know."""
        data, info_at = self.data, self.info_at
        low_pc = False
        link = None
        for at, form in attrs:
            while form == 0x16:
                form, pos = uleb(data, pos)
            value_at = pos
            pos = skip_value(data, pos, form, addr_size)
            if pos is None:
                return None
            if at == DW_AT_low_pc:
                low_pc = True
                where = self.info_relocs.get(value_at - info_at)
                if where and form == 0x01:
                    addend = struct.unpack_from('<q' if addr_size == 8 else '<i', data, value_at)[0]
                    self.code_at[entry] = (where[0], where[1] + addend)
            elif at in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name) and form == 0x0e and self.str_at:
                self.names[entry] = self.cstr(self.str_at + struct.unpack_from('<I', data, value_at)[0])
            elif at in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name) and form == 0x08:
                self.names[entry] = self.cstr(value_at)
            elif at in (DW_AT_abstract_origin, DW_AT_specification):
                if form == 0x13:
                    link = unit_start - info_at + struct.unpack_from('<I', data, value_at)[0]
                elif form == 0x10:
                    link = struct.unpack_from('<I', data, value_at)[0]
        return pos, low_pc, link

    def walk_unit(self, pos, unit_end, unit_start, table, addr_size):
        """Walks one unit's entries; False where a form is not known."""
        data = self.data
        depth = 0
        concrete = []   # (depth, entry) of the functions with code around the current entry
        while pos < unit_end:
            entry = pos - self.info_at
            code, pos = uleb(data, pos)
            if code == 0:
                depth -= 1
                while concrete and concrete[-1][0] > depth:
                    concrete.pop()
                continue
            tag, children, attrs, fixed = table[code]
            if fixed is not None:
                pos += fixed
                if children:
                    depth += 1
                continue
            read = self.read_entry(entry, pos, attrs, addr_size, unit_start)
            if read is None:
                return False
            pos, low_pc, link = read
            if link is not None:
                self.links[entry] = link
            if tag != DW_TAG_subprogram:
                self.code_at.pop(entry, None)
            if tag == DW_TAG_subprogram and low_pc:
                concrete.append((depth + 1, entry))
            elif tag == DW_TAG_inlined_subroutine and concrete and link is not None:
                self.pairs.append((concrete[-1][1], link))
            if children:
                depth += 1
            else:
                while concrete and concrete[-1][0] > depth:
                    concrete.pop()
        return True

    def walk(self, info_size, abbrevs):
        """Walks every unit; False for 64-bit DWARF (not made by this compiler) or an unknown form."""
        data = self.data
        pos = self.info_at
        end_all = self.info_at + info_size
        while pos < end_all:
            unit_start = pos
            length = struct.unpack_from('<I', data, pos)[0]
            if length == 0xffffffff:
                return False
            unit_end = pos + 4 + length
            version = struct.unpack_from('<H', data, pos + 4)[0]
            if version >= 5:
                unit_type, addr_size = data[pos + 6], data[pos + 7]
                abbrev_off = struct.unpack_from('<I', data, pos + 8)[0]
                pos += 12
                if unit_type in (2, 6):
                    pos += 12
                elif unit_type in (4, 5):
                    pos += 8
            else:
                abbrev_off = struct.unpack_from('<I', data, pos + 6)[0]
                addr_size = data[pos + 10]
                pos += 11
            if not self.walk_unit(pos, unit_end, unit_start, abbrevs(abbrev_off, addr_size), addr_size):
                return False
            pos = unit_end
        return True

    def origin(self, entry):
        """The entry every copy of a function leads to, and its linkage name if one has it."""
        name = None
        for _ in range(8):
            name = name or self.names.get(entry)
            if entry not in self.links:
                break
            entry = self.links[entry]
        return entry, name

    def inlined_calls(self):
        """[(caller, callee)] as read_inlines gives them."""
        # A function known by its origin: where its own copy in this object starts, else its name.
        copies = {}
        for entry, where in self.code_at.items():
            copies.setdefault(self.origin(entry)[0], where)
        result = set()
        for caller, callee in self.pairs:
            src = self.code_at.get(caller)
            root, name = self.origin(callee)
            if src is None:
                continue
            if root in copies:
                if copies[root] != src:
                    result.add((src, ('at',) + copies[root]))
            elif name:
                result.add((src, ('name', name)))
        return sorted(result)


def read_inlines(path):
    """[(caller, callee)]: the symbol of each function with code in this object and the symbols of
    the functions inlined into it."""
    with open(path, 'rb') as f:
        data = f.read()
    layout = coff_layout(data)
    secs = debug_sections(data, layout)
    if '.debug_info' not in secs or '.debug_abbrev' not in secs:
        return []
    info_at, info_size = secs['.debug_info'][:2]
    info = DebugInfo(data, info_at, debug_info_relocations(data, layout, secs), secs.get('.debug_str', (0,))[0])
    if not info.walk(info_size, abbrev_reader(data, secs['.debug_abbrev'][0])):
        return []
    return info.inlined_calls()
