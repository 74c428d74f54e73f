#!/usr/bin/env python3
"""What the game reaches: the functions of the game's libraries that marovel_4.exe can never call.

Reads the x86_64 build: takes every program's link line from build.ninja and reads the sections,
symbols and relocations of the objects on it (the libraries' members as the build made them; the
archive members a program links are those the linker pulls in). Each section is cut into atoms at
the symbols it defines (a function, a vtable, a table of pointers), and an atom refers to what its
relocations name; calls and addresses between functions of one code section need no relocation,
so those come from the disassembly (objdump -d), and a function the compiler inlined into a
caller counts as referred to by that caller (from the debug information). The walk starts at the
program's roots (entry point, static constructors, TLS callbacks) and follows every reference of
code and data alike (vtables and tables of function pointers are data). The unwind sections
(.pdata, .xdata) and the debug sections are no roots and are not walked. A function of a game
library never reached from the game is reported with what does reach it, by the same walk from
the tools and benchmarks, then from the tests (their own objects whole): tools, tests or nothing.

  reach.py --build DIR --allowed FILE [report|check|prune|new]

report  the unreached functions grouped by folder (the default)
check   exit 1 naming every unreached function missing from FILE, every line of FILE whose
        function is reached now or no longer exists, every line whose reason is not one of the
        README's (a "wire:" line is work left, never a reason) and every "api:" line whose
        function no test calls
prune   rewrite FILE without the lines whose function is reached now or no longer exists
new     the unreached functions FILE does not name yet, as lines whose REASON the writer gives
"""

import argparse
import bisect
import functools
import os
import pickle
import re
import struct
import subprocess
import sys

# ---------------------------------------------------------------------------------------------
# COFF objects (the same tables objdump -h -t -r prints, read straight from the file)

SCN_CODE = 0x20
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


def read_object(path, disassemble=True, objdump='x86_64-w64-mingw32-objdump'):
    """The parts of a COFF object the walk needs, by atom: a piece of a section from one symbol
    defined in it to the next (a function, a vtable, a table; a whole section when it defines one):
    sections: [(name, characteristics, [atom start offsets])] by section number - 1,
    defs: {global name: (section number, atom)} (external symbols defined here),
    funcs: [(name, section number, atom)] every function symbol defined here,
    undefs: [global name] (external symbols used here),
    edges: {(section number, atom): [('a', section number, atom) | ('g', global name)]}."""
    with open(path, 'rb') as f:
        data = f.read()
    sig1, sig2 = struct.unpack_from('<HH', data, 0)
    if sig1 == 0 and sig2 == 0xFFFF and data[12:28] == BIGOBJ_CLASS_ID:
        nsec, symptr, nsym = struct.unpack_from('<III', data, 44)
        sec_table, sym_size, sym_fmt = 56, 20, '<8sIiHBB'
    else:
        nsec, _, symptr, nsym, opt = struct.unpack_from('<HIIIH', data, 2)
        sec_table, sym_size, sym_fmt = 20 + opt, 18, '<8sIhHBB'
    strtab = symptr + nsym * sym_size

    def string_at(off):
        end = data.index(b'\0', strtab + off)
        return data[strtab + off:end].decode('latin-1')

    def symbol_name(raw):
        if raw[:4] == b'\0\0\0\0':
            return string_at(struct.unpack_from('<I', raw, 4)[0])
        return raw.rstrip(b'\0').decode('latin-1')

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

    # Symbols: where each is defined (section 0: undefined), its class, value and name.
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
    for idx, (secnum, value, name, cls, is_func, is_section) in symbols.items():
        if is_section:
            continue
        node = atom(secnum, value)
        if cls == CLASS_EXTERNAL:
            defs[name] = node
        if is_func:
            funcs.append((name, node[0], node[1]))

    edges = {}

    def add(src, dst):
        if dst is not None:
            edges.setdefault(src, set()).add(dst)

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

    # Code sections holding several functions: a call, jump or address between two of them needs no
    # relocation, so those are read from the disassembly.
    shared = [num for num, (name, chars, starts) in enumerate(sections, start=1)
              if chars & SCN_CODE and len(starts) > 1 and not skipped_section(name)]
    if shared and disassemble:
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
                if t:
                    pending = (int(m.group(1), 16), int(t.group(1), 16))
            elif RELOC_LINE.match(line):
                pending = None
        if pending:
            add(atom(num, pending[0]), target(num, pending[1]))

    packed = {}
    for src, dsts in edges.items():
        dsts.discard(('a',) + src)
        if dsts:
            packed[src] = sorted(dsts)
    return {'sections': [(n, c, st) for n, c, st in sections], 'defs': defs, 'funcs': funcs,
            'undefs': undefs, 'edges': packed}


INSN = re.compile(r'^\s*([0-9a-f]+):\t(.*)$')
TARGET = re.compile(r'(?:^\S+\s+|# )([0-9a-f]+) <[^>]*>')
RELOC_LINE = re.compile(r'^\s*[0-9a-f]+: (?:IMAGE_REL|R_X86)')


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


def read_inlines(path):
    """[(caller, callee)]: the symbol of each function with code in this object and the symbols of
    the functions inlined into it."""
    with open(path, 'rb') as f:
        data = f.read()
    sig1, sig2 = struct.unpack_from('<HH', data, 0)
    if sig1 == 0 and sig2 == 0xFFFF and data[12:28] == BIGOBJ_CLASS_ID:
        nsec, symptr, nsym = struct.unpack_from('<III', data, 44)
        sec_table, sym_size = 56, 20
    else:
        nsec, _, symptr, nsym, opt = struct.unpack_from('<HIIIH', data, 2)
        sec_table, sym_size = 20 + opt, 18
    strtab = symptr + nsym * sym_size
    secs = {}
    for i in range(nsec):
        raw, _, _, size, rawptr, relptr, _, nrel = struct.unpack_from('<8sIIIIIIH', data, sec_table + 40 * i)
        name = raw.rstrip(b'\0').decode('latin-1')
        if name.startswith('/') and not name.startswith('//'):
            off = int(name[1:])
            name = data[strtab + off:data.index(b'\0', strtab + off)].decode('latin-1')
        secs.setdefault(name, (rawptr, size, relptr, nrel))
    if '.debug_info' not in secs or '.debug_abbrev' not in secs:
        return []
    # Where each function with code starts: its low_pc is relocated against its section.
    sym_fmt = '<8sIiHBB' if sym_size == 20 else '<8sIhHBB'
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
    info_at, info_size = secs['.debug_info'][:2]
    abbrev_at = secs['.debug_abbrev'][0]
    str_at = secs.get('.debug_str', (0,))[0]

    def cstr(pos):
        return data[pos:data.index(b'\0', pos)].decode('latin-1')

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

    names = {}       # entry offset -> linkage name
    links = {}       # entry offset -> its DW_AT_specification or DW_AT_abstract_origin
    code_at = {}     # entry offset of a function with code -> (section, offset)
    pairs = []
    pos = info_at
    end_all = info_at + info_size
    while pos < end_all:
        unit_start = pos
        length = struct.unpack_from('<I', data, pos)[0]
        if length == 0xffffffff:
            return []  # 64-bit DWARF: not made by this compiler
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
        table = abbrevs(abbrev_off, addr_size)
        depth = 0
        concrete = []   # (depth, entry) of the functions with code around the current entry
        while pos < unit_end:
            entry = pos - info_at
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
            low_pc = False
            link = None
            for at, form in attrs:
                while form == 0x16:
                    form, pos = uleb(data, pos)
                size = FIXED_FORM_SIZE.get(form)
                value_at = pos
                if size is not None:
                    pos += size
                elif form == 0x01:
                    pos += addr_size
                elif form in ULEB_FORMS:
                    _, pos = uleb(data, pos)
                elif form == 0x0d:
                    _, pos = uleb(data, pos)
                elif form == 0x08:
                    pos = data.index(b'\0', pos) + 1
                elif form in (0x09, 0x18):
                    n, pos = uleb(data, pos)
                    pos += n
                elif form == 0x0a:
                    pos += 1 + data[pos]
                elif form == 0x03:
                    pos += 2 + struct.unpack_from('<H', data, pos)[0]
                elif form == 0x04:
                    pos += 4 + struct.unpack_from('<I', data, pos)[0]
                else:
                    return []  # a form this reader does not know: no inlining information
                if at == DW_AT_low_pc:
                    low_pc = True
                    where = info_relocs.get(value_at - info_at)
                    if where and form == 0x01:
                        addend = struct.unpack_from('<q' if addr_size == 8 else '<i', data, value_at)[0]
                        code_at[entry] = (where[0], where[1] + addend)
                elif at in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name) and form == 0x0e and str_at:
                    names[entry] = cstr(str_at + struct.unpack_from('<I', data, value_at)[0])
                elif at in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name) and form == 0x08:
                    names[entry] = cstr(value_at)
                elif at in (DW_AT_abstract_origin, DW_AT_specification):
                    if form == 0x13:
                        link = unit_start - info_at + struct.unpack_from('<I', data, value_at)[0]
                    elif form == 0x10:
                        link = struct.unpack_from('<I', data, value_at)[0]
            if link is not None:
                links[entry] = link
            if tag != DW_TAG_subprogram:
                code_at.pop(entry, None)
            if tag == DW_TAG_subprogram and low_pc:
                concrete.append((depth + 1, entry))
            elif tag == DW_TAG_inlined_subroutine and concrete and link is not None:
                pairs.append((concrete[-1][1], link))
            if children:
                depth += 1
            else:
                while concrete and concrete[-1][0] > depth:
                    concrete.pop()
        pos = unit_end

    def origin(entry):
        """The entry every copy of a function leads to, and its linkage name if one has it."""
        name = None
        for _ in range(8):
            name = name or names.get(entry)
            if entry not in links:
                break
            entry = links[entry]
        return entry, name

    # A function known by its origin: where its own copy in this object starts, else its name.
    copies = {}
    for entry, where in code_at.items():
        copies.setdefault(origin(entry)[0], where)
    result = set()
    for caller, callee in pairs:
        src = code_at.get(caller)
        root, name = origin(callee)
        if src is None:
            continue
        if root in copies:
            if copies[root] != src:
                result.add((src, ('at',) + copies[root]))
        elif name:
            result.add((src, ('name', name)))
    return sorted(result)


def read_objects(paths, cache_file, reader=read_object):
    """Every object read by reader, again only when its time or size changed since the cached
    reading."""
    cache = {}
    if cache_file and os.path.exists(cache_file):
        try:
            with open(cache_file, 'rb') as f:
                cache = pickle.load(f)
        except Exception:
            cache = {}
    result = {}
    todo = []
    for p in paths:
        st = os.stat(p)
        key = (st.st_mtime_ns, st.st_size)
        hit = cache.get(p)
        if hit and hit[0] == key:
            result[p] = hit[1]
        else:
            todo.append((p, key))
    if todo:
        jobs = int(os.environ.get('MAROVEL_JOBS', '0') or 0) or os.cpu_count() or 1
        # Reading is mostly unpacking in Python: processes, not threads, for big batches.
        if len(todo) > 50 and jobs > 1:
            from concurrent.futures import ProcessPoolExecutor
            with ProcessPoolExecutor(jobs) as ex:
                parsed = list(ex.map(reader, [p for p, _ in todo], chunksize=4))
        else:
            parsed = [reader(p) for p, _ in todo]
        for (p, key), obj in zip(todo, parsed):
            result[p] = obj
            cache[p] = (key, obj)
        if cache_file:
            keep = {p: cache[p] for p in cache if p in result}
            tmp = cache_file + '.tmp'
            with open(tmp, 'wb') as f:
                pickle.dump(keep, f, protocol=pickle.HIGHEST_PROTOCOL)
            os.replace(tmp, cache_file)
    return result


# ---------------------------------------------------------------------------------------------
# The build's link lines

def read_ninja(build):
    """Archives: {archive path: (target name, [object paths])}; programs: {program path: (objects,
    archives)}, paths relative to the build folder as build.ninja writes them."""
    archives = {}
    programs = {}
    with open(os.path.join(build, 'build.ninja')) as f:
        lines = f.read().replace('$\n', '').split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r'build (\S+): (CXX|C)_(STATIC_LIBRARY|EXECUTABLE)_LINKER__(\S+) ?(.*)$', line)
        i += 1
        if not m:
            continue
        out, _, kind, rule, rest = m.groups()
        out = out.replace('$:', ':')
        explicit = rest.split(' | ')[0].split(' || ')[0].split()
        variables = {}
        while i < len(lines) and lines[i].startswith('  '):
            k, _, v = lines[i].strip().partition(' = ')
            variables[k] = v
            i += 1
        if kind == 'STATIC_LIBRARY':
            target = rule.rsplit('_', 1)[0]
            archives[out] = (target, [p for p in explicit if p.endswith('.obj')])
        else:
            objects = [p for p in explicit if p.endswith('.obj')]
            libs = [p for p in variables.get('LINK_LIBRARIES', '').split() if p.endswith('.a')]
            programs[out] = (objects, libs)
    return archives, programs


def source_of(obj):
    """foundation/CMakeFiles/foundation.dir/files/pak.cpp.obj -> foundation/files/pak.cpp."""
    m = re.match(r'(.*?)/?CMakeFiles/[^/]+\.dir/(.*)\.obj$', obj)
    if not m:
        return obj
    rel = '/'.join('..' if part == '__' else part for part in m.group(2).split('/'))
    return os.path.normpath(os.path.join(m.group(1), rel))


def add_inline_edges(obj, pairs):
    """Edges from each function with code in obj to the functions inlined into it."""
    def atom(secnum, offset):
        if not 0 < secnum <= len(obj['sections']):
            return None
        starts = obj['sections'][secnum - 1][2]
        i = bisect.bisect_right(starts, offset) - 1
        return (secnum, i) if i >= 0 and starts[i] == offset else None

    edges = obj['edges']
    for (secnum, offset), callee in pairs:
        src = atom(secnum, offset)
        if src is None:
            continue
        if callee[0] == 'at':
            dst = atom(callee[1], callee[2])
            if dst is None or dst == src:
                continue
            dst = ('a',) + dst
        else:
            dst = ('g', callee[1])
        edges.setdefault(src, []).append(dst)


class Program:
    """The objects one program links: its own, and the archive members the linker pulls in to
    define what the linked objects use (the libraries are linked as a group)."""

    def __init__(self, path, own, archive_members, objs, definer):
        self.path = path
        self.own = own
        included = set(own)
        members = set(archive_members)
        pending = [s for o in own for s in objs[o]['undefs']]
        defined = set()
        for o in own:
            defined.update(objs[o]['defs'])
        while pending:
            sym = pending.pop()
            if sym in defined:
                continue
            for o in definer.get(sym, ()):
                if o in members and o not in included:
                    included.add(o)
                    defined.update(objs[o]['defs'])
                    pending.extend(objs[o]['undefs'])
                    break
        self.included = included


ENTRY_POINTS = ('wWinMain', 'WinMain', 'main', 'wmain')
ROOT_SECTIONS = ('.ctors', '.dtors', '.CRT$X', '.tls')


def walk(programs, objs, whole_own):
    """Every atom reached from the programs' roots: their entry points (or, with whole_own, all of
    their own objects), and every static constructor and TLS callback they link."""
    reached = set()
    stack = []
    # Global names resolve to the definitions among the objects these programs link.
    linked = set()
    for prog in programs:
        linked |= prog.included
    defs = {}
    for o in linked:
        for name, node in objs[o]['defs'].items():
            defs.setdefault(name, []).append((o,) + tuple(node))

    def push(node):
        if node not in reached:
            reached.add(node)
            stack.append(node)

    for prog in programs:
        for o in prog.included:
            whole = whole_own and o in prog.own
            for num, (name, _, starts) in enumerate(objs[o]['sections'], start=1):
                if name.startswith(ROOT_SECTIONS) or (whole and not skipped_section(name)):
                    for a in range(len(starts)):
                        push((o, num, a))
        for entry in ENTRY_POINTS:
            for node in defs.get(entry, ()):
                if node[0] in prog.included:
                    push(node)
    names = set()
    while stack:
        node = stack.pop()
        o = node[0]
        for edge in objs[o]['edges'].get(node[1:], ()):
            if edge[0] == 'a':
                push((o, edge[1], edge[2]))
            elif edge[1] not in names:
                # Every definition of a name (an inline function's copies) is reached at once.
                names.add(edge[1])
                for target in defs.get(edge[1], ()):
                    push(target)
    return reached


# ---------------------------------------------------------------------------------------------
# Game functions

# Code of the language's and the libraries' own (instantiated in a game object, but not the game's).
FOREIGN = re.compile(r'^(_ZN?K?St|_ZNSt|_ZSt|_ZNKSt|_ZN9__gnu_cxx|_ZNK9__gnu_cxx|_ZN8nlohmann|_ZNK8nlohmann|'
                     r'_ZN6Eigen|_ZTh|_ZTv|_ZTc|_ZGV|_ZZ|__tcf_|_GLOBAL__|\.)')


def demangle(names):
    if not names:
        return {}
    tool = 'x86_64-w64-mingw32-c++filt'
    try:
        out = subprocess.run([tool], input='\n'.join(names) + '\n', capture_output=True, text=True,
                             check=True).stdout.split('\n')
    except (OSError, subprocess.CalledProcessError):
        out = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True, text=True,
                             check=True).stdout.split('\n')
    return dict(zip(names, out))


def tidy(name):
    """A demangled name without the template arguments that only repeat the defaults."""
    name = name.replace('[abi:cxx11]', '').replace('std::__cxx11::', 'std::')
    for default in (', std::allocator<', ', std::char_traits<', ', std::less<', ', std::default_delete<',
                    ', std::hash<', ', std::equal_to<'):
        while True:
            i = name.find(default)
            if i < 0:
                break
            depth = 0
            j = i + len(default) - 1
            while j < len(name):
                if name[j] == '<':
                    depth += 1
                elif name[j] == '>':
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            name = name[:i] + name[j + 1:]
    name = name.replace('std::basic_string<wchar_t >', 'std::wstring').replace('std::basic_string<char >', 'std::string')
    name = name.replace('std::basic_string<wchar_t>', 'std::wstring').replace('std::basic_string<char>', 'std::string')
    return re.sub(r' >', '>', name)


def game_functions(objs, game_objects):
    """{symbol: [(object, section, atom)]}: the functions defined in the game's library objects (a
    function defined in several, as inline functions are, lists every definition). The parts the
    compiler splits off a function or clones of it (NAME.cold, NAME.part.0, NAME.constprop.0,
    NAME.isra.0) count as the function."""
    funcs = {}
    for o in game_objects:
        secs = objs[o]['sections']
        for name, num, atom in objs[o]['funcs']:
            sname, chars, _ = secs[num - 1]
            name = name.split('.', 1)[0]
            if not chars & SCN_CODE or skipped_section(sname) or not name or FOREIGN.match(name):
                continue
            funcs.setdefault(name, []).append((o, num, atom))
    return funcs


class Report:
    def __init__(self, build, layers_file=None, cache_file=None):
        build = os.path.abspath(build)
        self.build = build
        archives, programs = read_ninja(build)
        layers_file = layers_file or os.path.join(build, 'reach', 'layers.txt')
        cache_file = cache_file or os.path.join(build, 'reach', 'objects.cache')
        with open(layers_file) as f:
            layers = set(f.read().split())
        # Object paths as absolute paths; the layer libraries' members are the game's objects.
        members_of = {}
        game_objects = set()
        for a, (target, members) in archives.items():
            paths = [os.path.join(build, m) for m in members]
            members_of[os.path.normpath(os.path.join(build, a))] = paths
            if target in layers:
                game_objects.update(paths)
        progs = {}
        for p, (own, libs) in programs.items():
            own = [os.path.join(build, o) for o in own]
            members = []
            for lib in libs:
                members.extend(members_of.get(os.path.normpath(os.path.join(build, lib)), ()))
            progs[p] = (own, members)
        game = 'app/marovel_4.exe'
        if game not in progs:
            raise SystemExit(f'reach: {build}/build.ninja has no link line for {game}')
        owned = set()
        paths = set(progs[game][0])
        for own, members in progs.values():
            owned.update(own)
            paths.update(members)
        owned -= paths
        missing = sorted(p for p in paths | owned if not os.path.exists(p))
        if missing:
            raise SystemExit('reach: the build is not complete; missing ' + ', '.join(missing[:5]))
        os.makedirs(os.path.dirname(cache_file), exist_ok=True)
        # The objects of a tool or a test are reached whole: their calls between neighbours need
        # no disassembly.
        objs = read_objects(sorted(paths), cache_file)
        objs.update(read_objects(sorted(owned), cache_file + '.own', functools.partial(read_object, disassemble=False)))
        paths |= owned
        definer = {}
        for o in sorted(paths):
            for name in objs[o]['defs']:
                definer.setdefault(name, []).append(o)
        made = {p: Program(p, own, members, objs, definer) for p, (own, members) in progs.items()}
        tool_progs = [made[p] for p in made if p.startswith(('tools/', 'bench/'))]
        test_progs = [made[p] for p in made if p != game and not p.startswith(('tools/', 'bench/'))]
        funcs = game_functions(objs, game_objects)

        # A function the compiler copied into its callers runs where they run: the objects that
        # define a function the walk leaves unreached give their inlined calls as further edges.
        self.game_reached = walk([made[game]], objs, whole_own=False)
        candidates = sorted({n[0] for nodes in funcs.values() if not any(n in self.game_reached for n in nodes)
                             for n in nodes})
        inlines = read_objects(candidates, os.path.join(os.path.dirname(cache_file), 'inlines.cache'), read_inlines)
        for o in candidates:
            add_inline_edges(objs[o], inlines[o])
        self.game_reached = walk([made[game]], objs, whole_own=False)
        tools_reached = walk(tool_progs, objs, whole_own=True)
        tests_reached = walk(test_progs, objs, whole_own=True)

        # A line names a function by its source file and its demangled name; the compiler's
        # variants of one function (a constructor's or destructor's complete, base and deleting
        # forms) are one line, reached when any of them is.
        names = demangle(sorted(funcs))
        grouped = {}
        for name, nodes in funcs.items():
            grouped.setdefault(tidy(names[name]), []).extend(nodes)
        self.known = set()
        self.unreached = {}
        self.tested = set()
        self.nodes = {}
        for name, nodes in grouped.items():
            src = min(source_of(os.path.relpath(n[0], build)) for n in nodes)
            self.known.update(self.key(source_of(os.path.relpath(n[0], build)), name) for n in nodes)
            if any(n in self.game_reached for n in nodes):
                continue
            if any(n in tests_reached for n in nodes):
                self.tested.add(self.key(src, name))
            if any(n in tools_reached for n in nodes):
                by = 'tools'
            elif any(n in tests_reached for n in nodes):
                by = 'tests'
            else:
                by = 'nothing'
            self.unreached[self.key(src, name)] = (by, src, name)
            self.nodes[self.key(src, name)] = nodes
        self.objs = objs
        self.programs = made

    @staticmethod
    def key(src, name):
        return f'{src}: {name}'

    def counts(self):
        kinds = [by for by, _, _ in self.unreached.values()]
        return (len(kinds), kinds.count('tools'), kinds.count('tests'), kinds.count('nothing'))

    def print_report(self, allowed, out=sys.stdout):
        n, t, s, z = self.counts()
        print(f'unreached from the game: {n} functions ({t} tools, {s} tests, {z} nothing)', file=out)
        folder = None
        for key in sorted(self.unreached, key=lambda k: (os.path.dirname(self.unreached[k][1]), k)):
            by, src, name = self.unreached[key]
            if os.path.dirname(src) != folder:
                folder = os.path.dirname(src)
                print(f'\n{folder}/', file=out)
            note = allowed.get(key)
            note = f'  # {note}' if note is not None else '  (not in the list)'
            print(f'  {by:<8} {os.path.basename(src)}: {name}{note}', file=out)


# ---------------------------------------------------------------------------------------------
# The list of functions meant to stay unreached

# The reasons a function may stay unreached: a utility the game's design defines that no game
# path needs, a tool's or a test's own, an out-of-line copy of what the game runs inline, or no
# caller at all. "wire:" (a function the game must still call) is none of them.
REASON = re.compile(r"(api: |only |a test's hook|an out-of-line copy|no caller: unused)")


def parse_allowed(path):
    """[(line, key or None)]: every line as written; entries are 'source: function # reason'."""
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path, encoding='utf-8', newline='') as f:
        for line in f.readlines():
            text = line.rstrip('\r\n')
            if not text.strip() or text.lstrip().startswith('#'):
                entries.append((line, None, None))
                continue
            key, sep, reason = text.partition(' # ')
            entries.append((line, key.strip(), reason.strip() if sep else ''))
    return entries


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', required=True)
    ap.add_argument('--allowed', required=True)
    ap.add_argument('--layers', help='the game libraries, one a line (default: BUILD/reach/layers.txt)')
    ap.add_argument('--cache', help='the objects read before (default: BUILD/reach/objects.cache)')
    ap.add_argument('mode', nargs='?', default='report', choices=['report', 'check', 'prune', 'new'])
    args = ap.parse_args(argv)
    report = Report(args.build, args.layers, args.cache)
    entries = parse_allowed(args.allowed)
    allowed = {key: reason for _, key, reason in entries if key}

    if args.mode == 'report':
        report.print_report(allowed)
        return 0
    stale = [key for key in allowed if key not in report.unreached]
    fresh = [key for key in sorted(report.unreached) if key not in allowed]
    if args.mode == 'new':
        # The reason is the writer's to give: a line printed here fails the check as it stands.
        for key in fresh:
            print(f'{key} # REASON (reached by {report.unreached[key][0]})')
        return 0
    if args.mode == 'prune':
        kept = [line for line, key, _ in entries if not key or key in report.unreached]
        with open(args.allowed, 'w', encoding='utf-8', newline='') as f:
            f.writelines(kept)
        for key in stale:
            why = 'reached now' if key in report.known else 'no longer exists'
            print(f'dropped ({why}): {key}')
        return 0
    # check
    n, t, s, z = report.counts()
    print(f'unreached from the game: {n} functions ({t} tools, {s} tests, {z} nothing)')
    for key in fresh:
        print(f'unreached and not in {args.allowed}: {key} ({report.unreached[key][0]})')
    for key in stale:
        why = 'reached by the game now' if key in report.known else 'no longer exists'
        print(f'listed in {args.allowed} but {why}: {key}')
    # Every line that stays gives one of the reasons the README lists; "wire" is work left, and
    # an "api" function is held by a test of its own.
    unreasoned = [key for key in allowed if key in report.unreached and not REASON.match(allowed[key])]
    for key in unreasoned:
        print(f'listed in {args.allowed} without a reason the README lists: {key} # {allowed[key]}')
    untested = [key for key in allowed if key in report.unreached and allowed[key].startswith('api:')
                and key not in report.tested]
    for key in untested:
        print(f'listed in {args.allowed} as api but no test calls it: {key}')
    if fresh or stale or unreasoned or untested:
        print('tools/reach.sh --new prints lines for the new ones; tools/reach.sh --prune drops the stale ones')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
