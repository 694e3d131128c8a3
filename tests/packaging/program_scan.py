"""Finds the programs that the project's scripts, tests and benchmark start from the system,
so that a test can hold them against tools/programs.txt.

Python is read as a syntax tree: the program is the first item of what reaches a process
starter (subprocess, os.exec*, shutil.which, and every function of ours that passes one of
its parameters on as the program), following names to their assignments and loops. Shell
scripts and CMake commands are read word by word, C++ by the calls that start a process.
Names of the form python3:NAME stand for a module that a test imports from the system.
"""

import ast
import os
import re
import shlex
import sys

STARTERS = {
    "subprocess": {"run", "Popen", "call", "check_call", "check_output", "getoutput",
                   "getstatusoutput"},
    "os": {"system", "popen", "execv", "execve", "execvp", "execvpe", "execl", "execle",
           "execlp", "execlpe", "spawnv", "spawnvp", "spawnl", "spawnlp", "posix_spawn",
           "posix_spawnp"},
    "shutil": {"which"},
}

SHELL_BUILTINS = {
    ".", ":", "[", "[[", "]]", "alias", "break", "builtin", "case", "cd", "command",
    "continue", "declare", "do", "done", "echo", "elif", "else", "esac", "eval", "exec",
    "exit", "export", "false", "fi", "for", "function", "if", "in", "local", "mapfile",
    "printf", "pwd", "read", "readonly", "return", "select", "set", "shift", "source",
    "test", "then", "time", "trap", "true", "type", "typeset", "ulimit", "umask", "unset",
    "until", "wait", "while", "{", "}", "!",
}
# Words after which the next word is again a command.
SHELL_PREFIXES = {"!", "if", "then", "else", "elif", "do", "while", "until", "exec", "time",
                  "command", "{"}
SHELL_SEPARATORS = {";", ";;", "&", "&&", "||", "|", "|&", "(", ")", "\n", "`"}

# A process started with its program as a string literal, or as a name (then the name of a
# parameter of a function of ours that starts what it is given).
_CPP_STARTS = (r"(?:QProcess::execute|QProcess::startDetached|\.start|\.setProgram|execlp|"
               r"execvp|execvpe|posix_spawnp|system|popen)\s*\(\s*(?:&\w+\s*,\s*)?")
_CPP_LITERAL = r"(?:QStringLiteral\(|QString\(|QLatin1String\(|u)?\s*\"([^\"]+)\""
CPP_START = re.compile(r"\b" + _CPP_STARTS + _CPP_LITERAL)
CPP_START_NAMED = re.compile(r"\b" + _CPP_STARTS + r"(\w+)\s*[,)]")


# Python ---------------------------------------------------------------------------------

class _Module:
    def __init__(self, path, source):
        self.path = path
        self.tree = ast.parse(source, filename=path)
        for node in ast.walk(self.tree):
            for child in ast.iter_child_nodes(node):
                child.parent = node
        self.constants = {}
        for node in self.tree.body:
            if isinstance(node, ast.Assign):
                for target in node.targets:
                    if isinstance(target, ast.Name):
                        self.constants[target.id] = node.value


def _function_of(node):
    while hasattr(node, "parent"):
        node = node.parent
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
            return node
    return None


def _scope_of(node):
    """The enclosing function, else the module."""
    while hasattr(node, "parent"):
        node = node.parent
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef, ast.Module)):
            return node
    return node


def _program_name_node(node):
    """The name a program argument is taken from: argv in argv, [argv[0], ...], argv[0]."""
    while True:
        if isinstance(node, (ast.List, ast.Tuple)) and node.elts:
            node = node.elts[0]
        elif isinstance(node, ast.Subscript):
            node = node.value
        else:
            return node


def _positional_parameters(function):
    names = [a.arg for a in function.args.posonlyargs + function.args.args]
    if names and names[0] in ("self", "cls"):
        names = names[1:]
    if function.args.vararg:
        names.append(function.args.vararg.arg)
    return names


class _PythonScan:
    PARAMETER = object()

    def __init__(self, modules):
        self.modules = modules
        self.constants = {}
        for module in modules:
            self.constants.update(module.constants)
        self.local_modules = {os.path.splitext(os.path.basename(m.path))[0] for m in modules}
        # Our functions that start the program given in one of their parameters: name to the
        # parameter's position.
        self.derived = {}

    def _starter_position(self, call):
        func = call.func
        if isinstance(func, ast.Attribute) and isinstance(func.value, ast.Name) \
                and func.attr in STARTERS.get(func.value.id, ()):
            return 0
        name = func.attr if isinstance(func, ast.Attribute) else getattr(func, "id", None)
        return self.derived.get(name)

    def _argument(self, call, position):
        if position < len(call.args) and not isinstance(call.args[position], ast.Starred):
            return call.args[position]
        return None

    def values(self, node, context, first=True, seen=()):
        """What a node stands for as a program: strings, or PARAMETER when it comes from a
        parameter of the enclosing function. `first`: a list stands for its first item."""
        if node is None or id(node) in seen:
            return set()
        seen = seen + (id(node),)
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            word = node.value.split()
            return {word[0]} if word else set()
        if isinstance(node, (ast.List, ast.Tuple)):
            items = [i for i in node.elts if not isinstance(i, ast.Starred)]
            if first:
                return self.values(items[0], context, True, seen) if items and \
                    node.elts[0] is items[0] else set()
            found = set()
            for item in items:
                found |= self.values(item, context, True, seen)
            return found
        if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
            return self.values(node.left, context, first, seen) | \
                self.values(node.right, context, first, seen)
        if isinstance(node, ast.IfExp):
            return self.values(node.body, context, first, seen) | \
                self.values(node.orelse, context, first, seen)
        if isinstance(node, ast.Subscript):
            inner = self.values(node.value, context, False, seen)
            return inner if self.PARAMETER in inner else set()
        if isinstance(node, ast.Name):
            return self._name_values(node.id, context, first, seen)
        return set()

    def _name_values(self, name, context, first, seen):
        scope = _scope_of(context)
        if scope is not None:
            if not isinstance(scope, ast.Module) and name in _positional_parameters(scope):
                return {self.PARAMETER}
            found = set()
            for node in ast.walk(scope):
                if isinstance(node, ast.Assign) and any(
                        isinstance(t, ast.Name) and t.id == name for t in node.targets):
                    found |= self.values(node.value, node, first, seen)
                elif isinstance(node, ast.For) and isinstance(node.target, ast.Name) \
                        and node.target.id == name:
                    found |= self.values(node.iter, node, False, seen)
            if found:
                return found
        if name in self.constants:
            return self.values(self.constants[name], self.constants[name], first, seen)
        return set()

    def _calls(self):
        for module in self.modules:
            for node in ast.walk(module.tree):
                if isinstance(node, ast.Call):
                    yield module, node

    def find_derived_starters(self):
        changed = True
        while changed:
            changed = False
            for _, call in self._calls():
                position = self._starter_position(call)
                if position is None:
                    continue
                program = self._argument(call, position)
                function = _function_of(call)
                if function is None or function.name in self.derived:
                    continue
                if self.PARAMETER in self.values(program, call):
                    root = _program_name_node(program)
                    if isinstance(root, ast.Name):
                        parameters = _positional_parameters(function)
                        if root.id in parameters:
                            self.derived[function.name] = parameters.index(root.id)
                            changed = True

    def programs(self):
        self.find_derived_starters()
        found = {}
        for module, call in self._calls():
            position = self._starter_position(call)
            if position is None:
                continue
            for value in self.values(self._argument(call, position), call):
                if value is not self.PARAMETER:
                    found.setdefault(value, set()).add(module.path)
        for module in self.modules:
            for name in self._imports(module):
                found.setdefault("python3:" + name, set()).add(module.path)
        return found

    def _imports(self, module):
        for node in ast.walk(module.tree):
            if isinstance(node, ast.Import):
                names = [a.name for a in node.names]
            elif isinstance(node, ast.ImportFrom) and node.level == 0:
                names = [node.module]
            else:
                continue
            for name in names:
                top = name.split(".")[0]
                if top not in sys.stdlib_module_names and top not in self.local_modules:
                    yield top


def python_programs(files):
    """{program: {file, ...}} for the Python files {path: source}."""
    return _PythonScan([_Module(path, source) for path, source in files.items()]).programs()


# Shell ----------------------------------------------------------------------------------

def _shell_tokens(script):
    lexer = shlex.shlex(script, posix=True, punctuation_chars=";&|()<>`")
    lexer.whitespace = " \t\r"
    lexer.commenters = "#"
    lexer.wordchars += "$=/{}[]:.,~%@+-*?!^"
    try:
        return list(lexer)
    except ValueError:
        return script.split()


def _without_heredocs(script):
    lines, out, end = script.split("\n"), [], None
    for line in lines:
        if end is not None:
            if line.strip() == end:
                end = None
            continue
        match = re.search(r"<<-?\s*['\"]?(\w+)['\"]?", line)
        if match:
            end = match.group(1)
        out.append(line)
    return "\n".join(out)


def _lift_substitutions(script):
    """The script with each $(...) replaced by a plain word, and the scripts inside them."""
    out, inner, i = [], [], 0
    while i < len(script):
        if script.startswith("$(", i):
            depth, j, quote = 1, i + 2, None
            while j < len(script) and depth:
                c = script[j]
                if quote:
                    quote = None if c == quote else quote
                elif c == "'":
                    quote = c
                elif c == "(":
                    depth += 1
                elif c == ")":
                    depth -= 1
                j += 1
            inner.append(script[i + 2:j - 1])
            out.append("X")
            i = j
        else:
            out.append(script[i])
            i += 1
    return "".join(out), inner


def shell_functions(script):
    """The names of the functions a shell script defines."""
    return set(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", script, re.M))


def shell_programs(script, functions=()):
    """The programs a shell script starts; builtins, and its functions and the given ones
    (of the scripts it sources), left out."""
    functions = set(functions) | shell_functions(script)
    script = _without_heredocs(script).replace("\\\n", " ")
    script = re.sub(r"\$\(\([^()]*\)\)", "0", script)  # arithmetic
    script, substitutions = _lift_substitutions(script)
    found = set()
    for inner in substitutions:
        found |= shell_programs(inner, functions)
    tokens = _shell_tokens(script)
    at_command, case_patterns, depth = True, False, 0
    i = 0
    while i < len(tokens):
        token = tokens[i]
        i += 1
        if case_patterns:
            # case WORD in PATTERN) ... ;; PATTERN) ... esac
            if token == "esac":
                case_patterns, depth = False, depth - 1
            elif token == ")":
                case_patterns, at_command = False, True
            continue
        if set(token) <= set(";&|()<>`") and set(token) & set("<>"):
            i += 1  # a redirection and its target
            continue
        if token in SHELL_SEPARATORS or set(token) <= set(";&|()`"):
            if token == ";;" and depth:
                case_patterns = True
            at_command = True
            continue
        if not at_command or token in SHELL_PREFIXES:
            continue
        if re.fullmatch(r"[A-Za-z_]\w*(\[[^]]*\])?\+?=.*", token):
            if token.endswith("=") and i < len(tokens) and tokens[i] == "(":
                i = tokens.index(")", i) + 1  # an array's items
            continue
        at_command = False
        if token == "case":
            depth += 1
            i = tokens.index("in", i) + 1
            case_patterns = True
            continue
        if token == "esac":
            depth -= 1
            continue
        if token in ("for", "select"):
            continue
        if token.startswith(("$", "-", "./")) or token in SHELL_BUILTINS or token in functions:
            continue
        found.add(token)
    return found


# CMake ----------------------------------------------------------------------------------

def _cmake_tokens(text):
    pattern = re.compile(r'#[^\n]*|"((?:[^"\\]|\\.)*)"|([()])|([^\s()"#]+)')
    for match in pattern.finditer(text):
        if match.group(0).startswith("#"):
            continue
        if match.group(1) is not None:
            yield match.group(1).replace('\\"', '"')
        else:
            yield match.group(2) or match.group(3)


def cmake_programs(text):
    """The programs that the COMMAND arguments of a CMake file start."""
    tokens = list(_cmake_tokens(text))
    found = set()
    for i, token in enumerate(tokens[:-1]):
        if token != "COMMAND":
            continue
        program = tokens[i + 1]
        if program.startswith("$") or program in ("(", ")"):
            continue
        found.add(program)
        if os.path.basename(program) in ("sh", "bash") and tokens[i + 2:i + 3] == ["-c"]:
            found |= shell_programs(tokens[i + 3])
    return found


# C++ ------------------------------------------------------------------------------------

def cpp_programs(source):
    """The programs that a C++ source starts by name, directly or through a function of its
    own whose first parameter is the program."""
    found = {match.group(1).split()[0] for match in CPP_START.finditer(source)}
    for started in CPP_START_NAMED.finditer(source):
        parameter = started.group(1)
        for function in re.finditer(r"\b(\w+)\s*\(\s*(?:const\s+)?QString\s*&?\s*"
                                    + re.escape(parameter) + r"\b", source):
            call = re.compile(r"\b" + re.escape(function.group(1)) + r"\s*\(\s*"
                              + _CPP_LITERAL)
            found |= {match.group(1).split()[0] for match in call.finditer(source)}
    return found


# The project ----------------------------------------------------------------------------

SKIPPED_FOLDERS = {".git", "__pycache__"}


def _is_shell_script(path):
    if path.endswith(".sh"):
        return True
    try:
        with open(path, "rb") as f:
            first = f.readline()
    except OSError:
        return False
    return first.startswith(b"#!") and re.search(rb"\b(ba)?sh\b", first) is not None


def project_files(root):
    """The project's files, build folders left out."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [s for s in subfolders
                         if s not in SKIPPED_FOLDERS and not s.startswith("build")]
        for name in files:
            yield os.path.join(folder, name)


def project_programs(root):
    """{program: {file relative to root, ...}} for everything the project's scripts, tests
    and benchmark start."""
    found = {}

    def add(programs, path):
        for program in programs:
            found.setdefault(program, set()).add(os.path.relpath(path, root))

    python, shell = {}, {}
    for path in project_files(root):
        relative = os.path.relpath(path, root)
        top = relative.split(os.sep)[0]
        if path.endswith(".py"):
            with open(path, encoding="utf-8") as f:
                python[path] = f.read()
        elif os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake"):
            with open(path, encoding="utf-8") as f:
                add(cmake_programs(f.read()), path)
        elif top in ("tests", "bench") and path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8") as f:
                add(cpp_programs(f.read()), path)
        elif _is_shell_script(path):
            with open(path, encoding="utf-8") as f:
                shell[path] = f.read()
    functions = set().union(*map(shell_functions, shell.values()))
    for path, script in shell.items():
        add(shell_programs(script, functions), path)
    for program, paths in python_programs(python).items():
        add({program}, next(iter(paths)))
        for path in paths:
            found[program].add(os.path.relpath(path, root))
    return found
