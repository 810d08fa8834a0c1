/*
 * Moves long binary columns out of each user table into a bytes table of its own and rebuilds the
 * table without them. moveLongBinariesOut lists the user tables and skips any whose name is some
 * table's bytes table name. For each of the others, planMove gathers the table's layout, its
 * CREATE TABLE text with the moving columns cut out by withoutColumns, and the text of its indexes
 * and triggers, all before anything changes. Inside one BEGIN IMMEDIATE transaction each plan is
 * checked again and moveTable carries it out. reached reports fixed steps to the hook that
 * setLayoutMoveHook installs.
 */
#include "platform/db/layout_move.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/find_criterion.h"
#include "platform/db/sqlite_statement.h"
#include "platform/db/table_layout.h"
#include "platform/runtime/error.h"

namespace db::detail {

namespace {

// The hook lives in a function-local static, so it exists on first use from any caller; an empty
// std::function means no hook is set.
std::function<void(int)>& hook() {
    static std::function<void(int)> h;
    return h;
}

void reached(int step) {
    if (hook()) hook()(step);
}

// Bytes of 0x80 and above count as name characters, so a UTF-8 name written without quotes stays
// one token.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One token of a CREATE TABLE text: a name (quotes removed), a string literal, a single
// character, or nothing at the end. Comments count as blanks.
struct Token {
    enum Kind { End, Name, Literal, Char } kind = End;
    std::string text;
    // begin is where the token starts once blanks and comments are skipped; end is just past it,
    // past the closing quote for a quoted token, and is where the next nextToken call starts.
    size_t begin = 0, end = 0;
};

Token nextToken(std::string_view s, size_t p) {
    for (;;) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r' || s[p] == '\f')) ++p;
        // A line comment stops at its newline, which the next pass of the loop skips as a blank.
        if (s.substr(p, 2) == "--") {
            while (p < s.size() && s[p] != '\n') ++p;
        } else if (s.substr(p, 2) == "/*") {
            const size_t close = s.find("*/", p + 2);
            // A block comment with no closing mark runs to the end of the text.
            p = close == std::string_view::npos ? s.size() : close + 2;
        } else {
            break;
        }
    }
    Token t;
    t.begin = p;
    if (p >= s.size()) {
        t.end = p;
        return t;
    }
    const char c = s[p];
    if (c == '"' || c == '`' || c == '[' || c == '\'') {
        // A bracketed name ends at the first ']' with no escape; the other quotes escape
        // themselves by doubling, so "a""b" gives the name a"b.
        const char close = c == '[' ? ']' : c;
        ++p;
        while (p < s.size()) {
            if (s[p] == close) {
                if (close != ']' && p + 1 < s.size() && s[p + 1] == close) {
                    t.text += close;
                    p += 2;
                    continue;
                }
                break;
            }
            t.text += s[p++];
        }
        t.kind = c == '\'' ? Token::Literal : Token::Name;
        // A quoted token with no closing quote ends at the end of the text.
        t.end = p < s.size() ? p + 1 : p;
        return t;
    }
    if (isNameChar(c)) {
        while (p < s.size() && isNameChar(s[p])) ++p;
        t.kind = Token::Name;
        t.text = std::string(s.substr(t.begin, p - t.begin));
        t.end = p;
        return t;
    }
    // Anything else is a one-character token, such as '(', ')' or ','.
    t.kind = Token::Char;
    t.text = std::string(1, c);
    t.end = p + 1;
    return t;
}

bool isOneOf(const std::string& name, const std::vector<std::string>& names) {
    for (const auto& n : names)
        if (equalsIgnoringCase(n, name)) return true;
    return false;
}

// The CREATE TABLE text without the definitions of the named columns; nothing when a
// table constraint names one of them.
std::optional<std::string> withoutColumns(std::string_view sql, const std::vector<std::string>& names) {
    // Skips to the first '(' at the top level, which opens the column list; a '(' inside a quoted
    // table name is part of a Name token and is not taken for it.
    Token t = nextToken(sql, 0);
    while (t.kind != Token::End && !(t.kind == Token::Char && t.text == "(")) t = nextToken(sql, t.end);
    if (t.kind == Token::End) return std::nullopt;
    // open is just past '(', so sql.substr(0, open) keeps "CREATE TABLE name(" unchanged.
    const size_t open = t.end;
    std::vector<std::string_view> kept;
    size_t itemBegin = open;
    // depth counts parentheses inside an item, as in DECIMAL(10,2) or DEFAULT (1), so only commas
    // and a ')' at depth 0 end an item.
    int depth = 0;
    // Per item: dropItem when its first name is a moving column; constraintItem when its first
    // name is a table-constraint keyword; mentions when a moving column is named later in the
    // item; first until the item's first token is seen.
    bool dropItem = false, constraintItem = false, mentions = false, first = true;
    for (t = nextToken(sql, open); t.kind != Token::End; t = nextToken(sql, t.end)) {
        const bool closesList = t.kind == Token::Char && t.text == ")" && depth == 0;
        if ((t.kind == Token::Char && t.text == "," && depth == 0) || closesList) {
            if (constraintItem && mentions) return std::nullopt;
            // Kept items are raw slices, leading blanks included. With names {pic}, "CREATE TABLE
            // t(id INTEGER PRIMARY KEY, pic BLOB, name TEXT)" keeps "id INTEGER PRIMARY KEY" and "
            // name TEXT" and gives "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)".
            if (!dropItem) kept.push_back(sql.substr(itemBegin, t.begin - itemBegin));
            if (closesList) {
                std::string out(sql.substr(0, open));
                for (size_t i = 0; i < kept.size(); ++i) {
                    if (i) out += ',';
                    out += kept[i];
                }
                // Everything from the closing ')' on, table options included, is kept as written.
                return out + std::string(sql.substr(t.begin));
            }
            itemBegin = t.end;
            dropItem = constraintItem = mentions = false;
            first = true;
            continue;
        }
        if (t.kind == Token::Char && t.text == "(") ++depth;
        if (t.kind == Token::Char && t.text == ")") --depth;
        // A literal or punctuation mark in the first position ends it, so such an item is neither
        // dropped nor taken for a constraint.
        if (t.kind != Token::Name) {
            first = false;
            continue;
        }
        if (first) {
            dropItem = isOneOf(t.text, names);
            constraintItem = isOneOf(t.text, {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"});
            first = false;
        } else if (isOneOf(t.text, names)) {
            mentions = true;
        }
    }
    // The text ran out before the column list closed.
    return std::nullopt;
}

std::string nameList(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += quoteIdentifier(n);
    }
    return out;
}

// The escaped LIKE makes '_' literal, so only names starting with "sqlite_" are left out.
std::vector<std::string> userTables(sqlite3* db) {
    std::vector<std::string> tables;
    Statement list(db,
                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (list.step()) tables.push_back(columnText(list.get(), 0));
    return tables;
}

// What one table's move needs, read before anything changes.
struct Move {
    std::string table, key;
    std::vector<LayoutColumn> longBinaries;
    std::vector<std::string> rowColumns;  // every other column, the key included
    std::string newDefinition;
    std::vector<std::string> indexesAndTriggers;
};

// Gives nothing when the table has no key column, has no long binary still in its rows, already
// has a bytes table, has no stored definition, or has a definition that cannot be rewritten.
std::optional<Move> planMove(sqlite3* db, const std::string& table) {
    const TableLayout layout = readTableLayout(db, table);
    Move m;
    m.table = layout.table;
    for (const auto& c : layout.columns) {
        // With more than one key column, the last one seen is used.
        if (c.key) m.key = c.name;
        if (c.longBinary && !c.inBytesTable) m.longBinaries.push_back(c);
        else if (!c.inBytesTable) m.rowColumns.push_back(c.name);
    }
    if (m.key.empty() || m.longBinaries.empty() || !layout.bytesTable.empty()) return std::nullopt;
    Statement definition(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    definition.bind(1, m.table);
    if (!definition.step()) return std::nullopt;
    std::vector<std::string> moving;
    for (const auto& c : m.longBinaries) moving.push_back(c.name);
    auto rewritten = withoutColumns(columnText(definition.get(), 0), moving);
    if (!rewritten) return std::nullopt;
    m.newDefinition = std::move(*rewritten);
    // Automatic indexes have a null sql and are left out, since the new definition brings them
    // back; ORDER BY type replays indexes before triggers.
    Statement related(db, "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ?1 "
                          "AND sql IS NOT NULL ORDER BY type, rowid");
    related.bind(1, m.table);
    while (related.step()) m.indexesAndTriggers.push_back(columnText(related.get(), 0));
    return m;
}

// The table's AUTOINCREMENT counter; nothing when sqlite_sequence does not exist or has no row for
// the table.
std::optional<int64_t> sequenceOf(sqlite3* db, const std::string& table) {
    if (!tableExists(db, "sqlite_sequence")) return std::nullopt;
    Statement seq(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
    seq.bind(1, table);
    if (!seq.step()) return std::nullopt;
    return sqlite3_column_int64(seq.get(), 0);
}

void moveTable(sqlite3* db, const Move& m) {
    const std::string table = quoteIdentifier(m.table);
    const std::string bytesTable = quoteIdentifier(bytesTableName(m.table));
    std::vector<std::string> bytesColumns;
    // The bytes table's key is an INTEGER PRIMARY KEY and takes the record's key values, so it
    // aliases the rowid and blob I/O by the record's key finds its row.
    std::string bytesDefinition = quoteIdentifier(m.key) + " INTEGER PRIMARY KEY";
    for (const auto& c : m.longBinaries) {
        bytesColumns.push_back(c.name);
        bytesDefinition += ", " + quoteIdentifier(c.name) + " " + c.type;
    }
    // Read before the rename and drop, which change the sqlite_sequence rows for this table.
    const std::optional<int64_t> sequence = sequenceOf(db, m.table);

    exec(db, "CREATE TABLE " + bytesTable + " (" + bytesDefinition + ")");
    exec(db, "INSERT INTO " + bytesTable + " (" + quoteIdentifier(m.key) + ", " + nameList(bytesColumns) +
                ") SELECT " + quoteIdentifier(m.key) + ", " + nameList(bytesColumns) + " FROM " + table +
                " ORDER BY " + quoteIdentifier(m.key));
    reached(1);

    // The old table is renamed out of the way under a name not in use, by appending '_' until none
    // matches.
    std::string old = m.table + "_moving";
    while (tableExists(db, old)) old += "_";
    exec(db, "ALTER TABLE " + table + " RENAME TO " + quoteIdentifier(old));
    exec(db, m.newDefinition);
    const std::string columns = nameList(m.rowColumns);
    // rowColumns include the key, so each record keeps its key in the rebuilt table.
    exec(db, "INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " + quoteIdentifier(old) +
                " ORDER BY " + quoteIdentifier(m.key));
    exec(db, "DROP TABLE " + quoteIdentifier(old));
    // Dropping the old table dropped its indexes and triggers, so they are created again from
    // their saved text on the new table.
    for (const auto& sql : m.indexesAndTriggers) exec(db, sql);
    if (sequence) {
        // Keys of deleted records are never handed out again, whatever the copy saw.
        Statement raise(db, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
        raise.bind(1, m.table);
        raise.bind(2, *sequence);
        raise.run();
        // No row was updated when the copy inserted nothing into sqlite_sequence, for example for
        // an empty table, so the saved counter is inserted instead.
        if (sqlite3_changes(db) == 0) {
            Statement insert(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
            insert.bind(1, m.table);
            insert.bind(2, *sequence);
            insert.run();
        }
    }
    reached(2);
}

}  // namespace

void setLayoutMoveHook(std::function<void(int step)> h) { hook() = std::move(h); }

bool moveLongBinariesOut(sqlite3* db) {
    const std::vector<std::string> tables = userTables(db);
    std::set<std::string> bytesTables;
    // Names that would be bytes tables are gathered first, so a bytes table is never planned as a
    // table to move.
    for (const auto& t : tables) bytesTables.insert(bytesTableName(t));
    std::vector<Move> moves;
    for (const auto& t : tables)
        if (!bytesTables.count(t))
            if (auto m = planMove(db, t)) moves.push_back(std::move(*m));
    if (moves.empty()) return false;

    // The old rows' pages are freed as they are, not zeroed first: the pictures on them
    // live on in the bytes table, so wiping the copies would only double the move's
    // writes (each zeroed page is journalled, then written).
    ScopedPragma noWipe(db, "secure_delete", "OFF");
    // IMMEDIATE takes the write lock at once, before any table is read again.
    exec(db, "BEGIN IMMEDIATE");
    std::string current;
    try {
        // Another open may have moved the file between the check above and the lock.
        for (const auto& m : moves) {
            current = m.table;
            // A table that no longer needs moving under the lock is skipped.
            if (!planMove(db, m.table)) continue;
            moveTable(db, m);
        }
        exec(db, "COMMIT");
    } catch (const runtime::Error& e) {
        // The rollback's own result is ignored; the error raised names the table whose move
        // failed.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        raiseDb(kErrEngine, "The pictures of the table '" + current +
                                "' could not be moved to a table of their own; the catalogue is left as it was (" +
                                e.description() + ").");
    } catch (...) {
        // Any other exception also undoes the transaction and then propagates unchanged.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

}  // namespace db::detail
