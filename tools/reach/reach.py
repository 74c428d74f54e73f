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

  reach.py --build DIR --allowed FILE [--fuzz-build DIR] [report|check|prune|new]

report  the unreached functions grouped by folder (the default)
check   exit 1 naming every unreached function missing from FILE, every line of FILE whose
        function is reached now or no longer exists, every "no caller" line (such a function
        goes), every line whose reason is not one of the README's (a "wire:" line is work left,
        never a reason), every "api:" line and test's hook whose function no test calls, and
        every line naming a program that does not call its function; the fuzz driver, from the
        fuzz tree beside the build (BUILD-fuzz), is a test
prune   rewrite FILE without the lines whose function is reached now or no longer exists
new     the unreached functions FILE does not name yet, as lines whose REASON the writer gives
"""

import argparse
import bisect
import functools
import os
import pickle
import re
import subprocess
import sys

from object_files import SCN_CODE, local_owner, read_inlines, read_object, skipped_section

# Bumped when the readers' output changes: the cached readings before it are read again.
READING = 4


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
        key = (st.st_mtime_ns, st.st_size, READING)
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


def add_local_owners(reached, objs, funcs):
    """reached with the functions whose own statics, guards or lambdas it holds: a function so
    small that the compiler copies it into every caller leaves its copies no trace in the debug
    information, but they still use its static variable (a function returning a reference to one,
    as a flag's or a cache's accessor does), and what belongs to a function runs only where its
    body runs."""
    added = set()
    for o in {node[0] for node in reached}:
        for name, num, atom in objs[o].get('locals', ()):
            if (o, num, atom) in reached:
                owner = local_owner(name, funcs.__contains__)
                if owner:
                    added.update(funcs[owner])
    return reached | added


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
    def __init__(self, build, layers_file=None, cache_file=None, fuzz_build=None):
        build = os.path.abspath(build)
        self.build = build
        archives, programs = read_ninja(build)
        fuzz_build = os.path.abspath(fuzz_build or build + '-fuzz')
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
        # The fuzz driver is a test whose tree is its own (tools/fuzz.sh): its own objects from
        # there, linked against this build's libraries of the same names.
        self.fuzz_absent = None
        fuzz_ninja = os.path.join(fuzz_build, 'build.ninja')
        fuzz_program = 'tests/fuzz/fuzz_driver.exe'
        fuzz_line = read_ninja(fuzz_build)[1].get(fuzz_program) if os.path.exists(fuzz_ninja) else None
        if fuzz_line is None:
            self.fuzz_absent = f'{fuzz_build} holds no fuzz driver (tools/fuzz.sh --build-only builds it)'
        else:
            own = [os.path.join(fuzz_build, o) for o in fuzz_line[0]]
            gone = [o for o in own if not os.path.exists(o)]
            driver = os.path.join(fuzz_build, fuzz_program)
            if gone:
                self.fuzz_absent = f'the fuzz tree {fuzz_build} is not complete; missing {gone[0]}'
            elif not os.path.exists(driver) or os.path.getmtime(driver) < max(os.path.getmtime(o) for o in own):
                # The whole suite builds the fuzz tree while the tests run: objects newer than the
                # driver may still be being written.
                self.fuzz_absent = f'the fuzz tree {fuzz_build} is being built; its driver is not linked yet'
            else:
                members = []
                for lib in fuzz_line[1]:
                    members.extend(members_of.get(os.path.normpath(os.path.join(build, lib)), ()))
                progs[fuzz_program] = (own, members)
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
        self.game_reached = add_local_owners(walk([made[game]], objs, whole_own=False), objs, funcs)
        tools_reached = add_local_owners(walk(tool_progs, objs, whole_own=True), objs, funcs)
        tests_reached = add_local_owners(walk(test_progs, objs, whole_own=True), objs, funcs)
        self.funcs = funcs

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
        self.by_program = {}

    def program_names(self):
        """{a program's name as a line writes it (its file's name without .exe): its path}."""
        return {os.path.basename(p)[:-4] if p.endswith('.exe') else os.path.basename(p): p
                for p in self.programs if p != 'app/marovel_4.exe'}

    def reaches(self, path, key):
        """Whether the program at path (a tool's, a benchmark's or a test's) calls the unreached
        function of that key."""
        if path not in self.by_program:
            self.by_program[path] = add_local_owners(walk([self.programs[path]], self.objs, whole_own=True),
                                                     self.objs, self.funcs)
        reached = self.by_program[path]
        return any(n in reached for n in self.nodes[key])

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
# path needs, a tool's or a test's own, or an out-of-line copy of what the game runs inline.
# "wire:" (a function the game must still call) is none of them, and neither is "no caller": a
# function nothing calls goes.
REASON = re.compile(r"(api: |only |a test's hook|an out-of-line copy)")
# The programs a reason names: "only A calls it", "only A, B and C call it", "... and others".
NAMED = re.compile(r"only (.+?) calls? it")


def named_programs(reason):
    """The names of the programs a reason says call its function."""
    m = NAMED.search(reason)
    if not m:
        return []
    return [n for n in re.split(r', | and ', m.group(1)) if n and n != 'others']


def programs_named(name, programs):
    """The paths of the programs a name in a reason means (a program's name, "the benchmarks",
    "the script tests" and the like), or [] for none."""
    if name in programs:
        return [programs[name]]
    if name == 'the benchmarks':
        return [p for p in programs.values() if p.startswith('bench/')]
    m = re.fullmatch(r'the (\w+) tests', name)
    if m:
        return [p for n, p in programs.items() if n.startswith('test_' + m.group(1))]
    return []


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
    ap.add_argument('--fuzz-build', help='the fuzz tree, whose driver counts as a test (default: BUILD-fuzz)')
    ap.add_argument('mode', nargs='?', default='report', choices=['report', 'check', 'prune', 'new'])
    args = ap.parse_args(argv)
    report = Report(args.build, args.layers, args.cache, args.fuzz_build)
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
    if report.fuzz_absent:
        # Without the fuzz tree a function only a fuzz target calls looks untested: the lines that
        # say the fuzz driver calls theirs are not held to it until the tree is built.
        print(f'reach: {report.fuzz_absent}; the lines naming the fuzz driver are not checked')
    held = [key for key in allowed if key in report.unreached]

    def unchecked(key):
        return report.fuzz_absent is not None and 'fuzz' in allowed[key]

    # A function nothing calls goes: "no caller" is no reason to keep it.
    no_caller = [key for key in held if allowed[key].startswith('no caller')]
    uncalled = list(no_caller)
    for key in uncalled:
        print(f'listed in {args.allowed} as called by nothing (delete the function): {key} # {allowed[key]}')
    # Every line that stays gives one of the reasons the README lists; "wire" is work left, and
    # an "api" function or a test's hook is held by a test.
    unreasoned = [key for key in held if key not in no_caller and not REASON.match(allowed[key])]
    for key in unreasoned:
        print(f'listed in {args.allowed} without a reason the README lists: {key} # {allowed[key]}')
    untested = [key for key in held if allowed[key].startswith(('api:', "a test's hook"))
                and key not in report.tested and not unchecked(key)]
    for key in untested:
        kind = 'api' if allowed[key].startswith('api:') else "a test's hook"
        print(f'listed in {args.allowed} as {kind} but no test calls it: {key}')
    # A program a reason names calls the function.
    programs = report.program_names()
    misnamed = []
    for key in held:
        for name in named_programs(allowed[key]):
            paths = programs_named(name, programs)
            if not paths:
                if not (name == 'fuzz_driver' and report.fuzz_absent):
                    misnamed.append(key)
                    print(f'listed in {args.allowed} naming {name}, which is no program of the build: {key}')
            elif not any(report.reaches(p, key) for p in paths):
                misnamed.append(key)
                print(f'listed in {args.allowed} naming {name}, which does not call it: {key}')
    if fresh or stale or uncalled or unreasoned or untested or misnamed:
        print('tools/reach.sh --new prints lines for the new ones; tools/reach.sh --prune drops the stale ones')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
