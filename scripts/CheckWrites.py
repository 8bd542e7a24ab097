#!/usr/bin/env python3
"""Every UPDATE and DELETE on a company table, and every INSERT into a table of lines, is listed,
with its class, in one table.

    python3 CheckWrites.py <src> [--list]

Another workstation can reach any row of a company database, so a write to one either claims
what its clerk saw (its WHERE compares those values and a refusal names the row), touches a row
only its clerk can reach, or consumes nothing. The table src/app/ScrittureCondivise.tsv says
which, for every statement of the C++ sources and of the stored procedures and triggers of the
company and support schema scripts. The check fails on a statement the table does not list, on
a claim whose WHERE no longer compares a column the table names, and on a row of the table that
matches no statement (stale). An INSERT into a table of lines (LINE_TABLES) is classed as a line
added to a header that already exists, naming the header's claim ("HEADER: COLUMN, ..."; a claim
row on that table must compare those columns), or as a line of a header the same posting creates.
--list prints every statement found with its match fields.

Statements are found in the string literals of the sources: the literals of one expression
(adjacent, joined by +, wrapped in QStringLiteral and the like) are read as one text, and any
other piece of the expression stands as {} (a name or a clause the code puts in). A statement
on a table only the workstation's SQLite file has is not listed; neither is one on a table named
at run time when the code runs it on the workstation's connection.
"""

import os
import re
import sys

TABLE_FILE = os.path.join("app", "ScrittureCondivise.tsv")
CLASSES = ("claim", "own", "not consuming", "local", "adds to a shared header", "a new header's own line")
# Tables of lines under a header (stock lines, details, due dates, journal and VAT lines,
# commissions, credits used, card lines, attendance): an INSERT into one is listed too, as a line
# added to a header that already exists (and claimed there) or as a line of a header the same
# posting creates.
LINE_TABLES = {"MAGAZZINO", "DETTAGLI", "SCADENZE", "PRIMANOTA", "DETTPRIMA", "ERARIO", "PROVVIGIONI",
               "CREDITIUSATI", "DETTSCHEDE", "PRESENZE"}
INSERT_CLASSES = ("adds to a shared header", "a new header's own line")
# Receivers of a call that run SQL on the workstation's SQLite file.
LOCAL_RECEIVERS = re.compile(r"^(local|locale|locali|m_local|m_locale|Database3|l|db3)$")
WRAPPERS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QStringView", "fromLatin1",
            "fromUtf8", "QString", "QByteArrayLiteral"}
WRITE = re.compile(
    r"\b(?:(UPDATE\s+OR\s+INSERT\s+INTO)\s+(\"?[A-Za-z_%{][\w$%{}]*\"?)"
    r"|(UPDATE)\s+(?!SET\b)(\"?[A-Za-z_%{][\w$%{}]*\"?)(?=(?:\s+(?!SET\b)[A-Za-z_]\w*)?\s+SET\b)"
    r"|(DELETE\s+FROM)\s+(\"?[A-Za-z_%{][\w$%{}]*\"?)"
    r"|(MERGE\s+INTO)\s+(\"?[A-Za-z_%{][\w$%{}]*\"?)"
    r"|(INSERT\s+INTO)\s+(\"?[A-Za-z_%{][\w$%{}]*\"?))", re.I)


ANY_WRITE = re.compile(r"\b(UPDATE|DELETE|MERGE|INSERT)\b", re.I)


def verb(m):
    return normalize(next(g for g in m.groups()[0::2] if g))


def table(m):
    return next(g for g in m.groups()[1::2] if g).strip('"').upper()


def normalize(text):
    return re.sub(r"\s+", " ", text).strip().upper()


# ---------------------------------------------------------------- C++ sources


COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def strip_comments(text):
    """Blanks comments out (keeping newlines and offsets) and leaves literals alone."""
    def blank(m):
        t = m.group(0)
        return t if t[0] in "\"'" else re.sub(r"[^\n]", " ", t)
    return COMMENT_OR_LITERAL.sub(blank, text)


TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|[A-Za-z_]\w*|::|->|\d[\w.]*|\S', re.S)


def tokens(code):
    return [(m.group(0), m.start()) for m in TOKEN.finditer(code)]


def literal_text(token):
    body = token[1:-1]
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def functions(toks):
    """Maps each '{' index of a function body to its name; returns a list of (start, end, name)."""
    spans = []
    stack = []  # (kind, name, start)
    head_start = 0
    for i, (t, pos) in enumerate(toks):
        if t in (";", "}"):
            if t == "}" and stack:
                kind, name, start = stack.pop()
                if kind == "function":
                    spans.append((start, pos, name))
            head_start = i + 1
        elif t == "{":
            head = [x for x, _ in toks[head_start:i]]
            inside = any(k == "function" for k, _, _ in stack)
            if inside:
                stack.append(("block", "", pos))
            elif head[:1] == ["namespace"] or (head[:1] == ["extern"]):
                stack.append(("namespace", "", pos))
            elif any(h in ("class", "struct", "union", "enum") for h in head[:3]) and "(" not in head:
                stack.append(("class", "", pos))
            elif "(" in head and ")" in head and "=" not in head[:head.index("(")]:
                k = head.index("(")
                j = k - 1
                name = []
                while j >= 0 and (re.match(r"^[A-Za-z_~]\w*$", head[j]) or head[j] == "::"):
                    name.insert(0, head[j])
                    j -= 1
                    if j >= 0 and head[j] != "::" and name[0] != "::":
                        break
                label = "".join(name) or "(lambda)"
                if label.startswith("operator"):
                    label = "operator"
                stack.append(("function", label, pos))
            elif "=" in head:
                # An initializer at namespace scope (a table of statements, a lambda).
                label = head[head.index("=") - 1] if head.index("=") > 0 else ""
                stack.append(("function", label, pos))
            else:
                stack.append(("block", "", pos))
            head_start = i + 1
        elif t == "=" and not stack:
            pass
    return spans


def enclosing(spans, pos, toks_before):
    best = None
    for start, end, name in spans:
        if start <= pos <= end and (best is None or start > best[0]):
            best = (start, end, name)
    if best:
        return best[2]
    # A constant at namespace scope: its name.
    names = [t for t in toks_before if re.match(r"^[A-Za-z_]\w*$", t) and t not in WRAPPERS]
    return names[-1] if names else "(file)"


def expressions(toks):
    """Joins the literals of one expression; yields (text, [(offset in text, source pos)], index)."""
    used = set()
    n = len(toks)
    for i, (t, pos) in enumerate(toks):
        if i in used or not t.startswith('"'):
            continue
        text = ""
        pieces = []
        # Open parentheses: "w" for a wrapper around literals, read through; "c" for any other
        # call, which stands as one hole. The literal may sit inside a wrapper opened before it.
        stack = []
        outer = 1 if i >= 2 and toks[i - 1][0] == "(" and toks[i - 2][0] in WRAPPERS else 0
        hole = False
        j = i
        while j < n:
            tok, p = toks[j]
            call = "c" in stack
            if tok in ("(", "["):
                if tok == "(" and toks[j - 1][0] in WRAPPERS:
                    stack.append("w")
                else:
                    stack.append("c")
                    if not call and not hole:
                        text += "{}"
                        hole = True
            elif tok in (")", "]"):
                if stack:
                    stack.pop()
                elif outer:
                    outer -= 1
                else:
                    break
            elif call:
                pass
            elif tok in (";", ",", "}", "{", "?", ":"):
                break
            elif tok.startswith('"'):
                pieces.append((len(text), p))
                text += literal_text(tok)
                used.add(j)
                hole = False
            elif tok not in ("+", "::", ".", "->", "arg") and tok not in WRAPPERS:
                if not hole:
                    text += "{}"
                    hole = True
            j += 1
        yield text, pieces, i


def receiver(toks, i):
    """The object a statement's call runs on: local.ExecSQL("...") gives local."""
    j = i - 1
    while j >= 0 and toks[j][0] in ("(", "QStringLiteral") or (j >= 0 and toks[j][0] in WRAPPERS):
        j -= 1
    # db::Claim(main, "...") and app::Rivendica(main, "...") name the connection first.
    if toks[j][0] == "," and toks[j - 1][0] and re.match(r"^\w+$", toks[j - 1][0]):
        return toks[j - 1][0]
    if j >= 2 and toks[j][0] in ("ExecSQL", "Prepare", "Run", "Esegui", "exec", "prepare") and \
            toks[j - 1][0] in (".", "->"):
        return toks[j - 2][0]
    return ""


def cpp_statements(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        raw = f.read()
    if not ANY_WRITE.search(raw):
        return []
    code = strip_comments(raw)
    toks = tokens(code)
    spans = functions(toks)
    found = []
    for text, pieces, i in expressions(toks):
        for m in WRITE.finditer(text):
            source_pos = pieces[0][1]
            for offset, p in pieces:
                if offset <= m.start():
                    source_pos = p
            line = raw.count("\n", 0, source_pos) + 1
            before = [t for t, _ in toks[max(0, i - 12):i]]
            found.append({
                "file": rel,
                "line": line,
                "function": enclosing(spans, toks[i][1], before),
                "text": normalize(text[m.start():]),
                "verb": verb(m),
                "table": table(m),
                "receiver": receiver(toks, i),
            })
    return found


# ---------------------------------------------------------------- schema scripts

ROUTINE = re.compile(r"\b(?:CREATE\s+OR\s+ALTER|RECREATE|CREATE|ALTER)\s+(PROCEDURE|TRIGGER)\s+(\"?\w+\"?)", re.I)


def sql_statements(root, folders):
    """The statements of the procedures and triggers as they stand after every script ran."""
    latest = {}  # routine name -> (rel, body start, body text)
    found = []
    scripts = []
    for folder in folders:
        base = os.path.join(root, folder)
        if os.path.isdir(base):
            scripts += [os.path.join(folder, name) for name in sorted(os.listdir(base)) if name.endswith(".sql")]
    # Scripts run in the order of their names, whatever their folder.
    scripts.sort(key=lambda rel: os.path.basename(rel))
    for rel in scripts:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            raw = f.read()
        text = re.sub(r"--[^\n]*", lambda m: " " * len(m.group(0)), raw)
        text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
        text = re.sub(r"'(?:[^']|'')*'", lambda m: "'" + re.sub(r"[^\n]", " ", m.group(0)[1:-1]) + "'", text)
        # Split into the script's statements by its terminators (SET TERM changes them).
        term = ";"
        pos = 0
        statements = []
        while pos < len(text):
            st = re.match(r"\s*SET\s+TERM\s+(\S+)\s+(\S+)", text[pos:], re.I)
            if st:
                end = text.find(st.group(2), pos + st.end(1))
                term = st.group(1)
                pos = end + len(st.group(2))
                continue
            end = text.find(term, pos)
            if end < 0:
                end = len(text)
            statements.append((pos, text[pos:end]))
            pos = end + len(term)
        for start, statement in statements:
            r = ROUTINE.match(statement.lstrip())
            drop = re.match(r"\s*DROP\s+(PROCEDURE|TRIGGER)\s+(\"?\w+\"?)", statement, re.I)
            if r:
                latest[r.group(2).strip('"').upper()] = (rel, raw, start, statement)
            elif drop:
                latest.pop(drop.group(2).strip('"').upper(), None)
            else:
                for m in WRITE.finditer(statement):
                    found.append(sql_found(rel, raw, start, statement, m, "(script)"))
    for name, (rel, raw, start, statement) in latest.items():
        for m in WRITE.finditer(statement):
            found.append(sql_found(rel, raw, start, statement, m, name))
    return found


def sql_found(rel, raw, start, statement, m, routine):
    tail = statement[m.start():]
    end = tail.find(";")
    tail = tail if end < 0 else tail[:end]
    return {
        "file": rel,
        "line": raw.count("\n", 0, start + m.start()) + 1,
        "function": routine,
        "text": normalize(tail),
        "verb": verb(m),
        "table": table(m),
        "receiver": "",
    }


# ---------------------------------------------------------------- tables


def schema_tables(root, folder):
    names = set()
    base = os.path.join(root, "datamodel", "sql", folder)
    for name in os.listdir(base):
        with open(os.path.join(base, name), encoding="utf-8") as f:
            for m in re.finditer(r"CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?\"?(\w+)", f.read(), re.I):
                names.add(m.group(1).upper())
    return names


def shared(statement, company, local):
    """Whether a statement can write a row of a company database."""
    table = statement["table"]
    if statement["verb"] == "INSERT INTO" and table not in LINE_TABLES:
        return False
    dynamic = "%" in table or "{" in table
    on_local = bool(LOCAL_RECEIVERS.match(statement["receiver"]))
    if table in local and table not in company:
        return False
    if (dynamic or table in local) and on_local:
        return False
    return True


def matches(fragment, text):
    """A fragment ending in $ matches the end of the statement; any other, any part of it."""
    if fragment.endswith("$"):
        return text.endswith(fragment[:-1].rstrip())
    return fragment in text


def where_part(text):
    m = re.search(r"\bWHERE\b", text)
    return text[m.end():] if m else ""


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if cells[0] == "file":
                continue
            if len(cells) != 6:
                raise SystemExit("%s:%d: %d cells instead of 6 (file, function, statement, class, "
                                 "columns, why or message)" % (path, number, len(cells)))
            file, function, match, klass, columns, why = cells
            verb_table, _, fragment = match.partition("|")
            parts = verb_table.split()
            count = 1
            if len(parts) > 2 and re.match(r"^x\d+$", parts[-1]):
                count = int(parts.pop()[1:])
            rows.append({
                "line": number,
                "file": file,
                "function": function,
                "verb": normalize(" ".join(parts[:-1])),
                "table": parts[-1].upper() if parts else "",
                "fragment": normalize(fragment),
                "count": count,
                "class": klass,
                "columns": [c.strip().upper() for c in columns.split(",") if c.strip()],
                "raw_columns": columns,
                "why": why,
                "hits": [],
            })
    return rows


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    statements = []
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                statements += cpp_statements(root, os.path.relpath(os.path.join(folder, name), root))
    statements += sql_statements(root, [os.path.join("datamodel", "sql", "company"),
                                        os.path.join("datamodel", "sql", "support")])
    company = schema_tables(root, "company") | schema_tables(root, "support")
    local = schema_tables(root, "local")
    statements = [s for s in statements if shared(s, company, local)]
    statements.sort(key=lambda s: (s["file"], s["line"]))

    if "--list" in sys.argv:
        for s in statements:
            print("\t".join([s["file"], s["function"], s["verb"] + " " + s["table"], str(s["line"]),
                             s["receiver"], s["text"]]))
        return 0

    path = os.path.join(root, TABLE_FILE)
    rows = read_table(path)
    problems = []
    for row in rows:
        if row["class"] not in CLASSES:
            problems.append("%s:%d: class '%s' is none of %s" % (TABLE_FILE, row["line"], row["class"],
                                                                ", ".join(CLASSES)))
        if row["class"] == "claim" and not row["columns"]:
            problems.append("%s:%d: a claim names the columns its WHERE compares" % (TABLE_FILE, row["line"]))
        inserting = row["verb"] == "INSERT INTO"
        if inserting != (row["class"] in INSERT_CLASSES):
            problems.append("%s:%d: an INSERT into a table of lines is classed '%s' or '%s', any other "
                            "statement not" % ((TABLE_FILE, row["line"]) + INSERT_CLASSES))
        if row["class"] == INSERT_CLASSES[0]:
            header, _, columns = row["raw_columns"].partition(":")
            wanted = [c.strip().upper() for c in columns.split(",") if c.strip()]
            header = header.strip().upper()
            claims = [r for r in rows if r["class"] == "claim" and r["table"] == header and
                      (r["columns"] == ["(RUN TIME)"] or all(c in r["columns"] for c in wanted))]
            if not header or not wanted or not claims:
                problems.append("%s:%d: a line added to a shared header names the header's claim as "
                                "'HEADER: COLUMN, ...', and a claim row on that table compares them (found "
                                "none for '%s')" % (TABLE_FILE, row["line"], row["raw_columns"]))
        if not row["why"].strip():
            problems.append("%s:%d: say why (or, for a claim, its refusal)" % (TABLE_FILE, row["line"]))
    for s in statements:
        hits = [r for r in rows if r["file"] == s["file"] and r["function"] == s["function"] and
                r["verb"] == s["verb"] and r["table"] == s["table"] and matches(r["fragment"], s["text"])]
        where = "%s:%d: %s %s in %s" % (s["file"], s["line"], s["verb"], s["table"], s["function"])
        if not hits:
            problems.append("%s is not listed in %s: classify it (claim, own or not consuming)\n      %s"
                            % (where, TABLE_FILE, s["text"]))
            continue
        if len(hits) > 1:
            problems.append("%s matches rows %s of %s: make their text fragments tell them apart"
                            % (where, ", ".join(str(r["line"]) for r in hits), TABLE_FILE))
            continue
        row = hits[0]
        row["hits"].append(s)
        if row["class"] == "claim" and row["columns"] != ["(RUN TIME)"] and s["verb"] != "INSERT INTO":
            compared = set(re.findall(r"[A-Z_][A-Z0-9_$]*", where_part(s["text"])))
            lost = [c for c in row["columns"] if c not in compared]
            if lost:
                problems.append("%s no longer compares %s in its WHERE, which %s:%d lists as claimed "
                                "(what the clerk saw)\n      %s"
                                % (where, ", ".join(lost), TABLE_FILE, row["line"], s["text"]))
    for row in rows:
        if not row["hits"]:
            problems.append("%s:%d: stale row, no statement matches %s %s in %s of %s"
                            % (TABLE_FILE, row["line"], row["verb"], row["table"], row["function"],
                               row["file"]))
        elif len(row["hits"]) != row["count"]:
            problems.append("%s:%d: lists %d statement(s) but %d match (%s): classify the one added "
                            "or drop the one removed, and set the count (xN after the table)"
                            % (TABLE_FILE, row["line"], row["count"], len(row["hits"]),
                               ", ".join("%s:%d" % (s["file"], s["line"]) for s in row["hits"])))
    if problems:
        print("%d problem(s) with the writes to shared rows:" % len(problems))
        for p in problems:
            print("  " + p)
        return 1
    counts = {}
    for row in rows:
        counts[row["class"]] = counts.get(row["class"], 0) + len(row["hits"])
    print("%d writes to company tables, each listed: %s" % (
        len(statements), ", ".join("%s %d" % (k, counts.get(k, 0)) for k in CLASSES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
