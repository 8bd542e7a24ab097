/*
 * Turns the text of an expression into a tree of nodes and computes values from it. Parser reads
 * one token at a time, with one method per precedence level, and lists the SUM and COUNT nodes
 * beside the tree as it meets them. Evaluate walks the tree and asks the caller's reader for
 * fields, while Accumulate, ResetAggregates and the save and restore pair go straight to the
 * listed nodes. The totals live in those nodes, so a SUM evaluates to what the rows accumulated
 * since the last reset have added.
 */
#include "platform/report/Expr.h"

#include "platform/core/ValueText.h"
#include "platform/report/DataSource.h"
#include "platform/report/Error.h"

#include <QDate>

#include <cmath>

namespace rep {

namespace {

enum class Op {
    Number,
    String,
    Bool,
    Field,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    If,
    Sum,
    Count
};

// Booleans count as numbers in expressions (true is 1), unlike in value text.
bool IsNumeric(const QVariant &v)
{
    return IsNumberValue(v) || v.typeId() == QMetaType::Bool;
}

// Text is read with a decimal point whatever the locale: " 12.5 " gives 12.5, while "12,5" and
// other text that does not convert give 0 instead of an error.
double ToNumber(const QVariant &v)
{
    if (v.isNull()) return 0;
    if (IsNumeric(v)) return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// Text is true when it is not empty, whatever it says: '0' and 'FALSE' in quotes are both true. A
// missing value converts to an empty text and is false.
bool ToBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (IsNumeric(v)) return v.toDouble() != 0;
    return !v.toString().isEmpty();
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar ||
           v.typeId() == QMetaType::QByteArray;
}

// The callers test only the sign of the result. Two dates compare as dates; other values with no
// text on either side compare as numbers, so a missing value equals 0.
int Compare(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (IsText(a) || IsText(b)) {
        // Text against a number compares by value: '10' is greater than 9. Two texts, or text
        // against a missing value, compare as strings with case, so '10' comes before '9' and a
        // missing value equals ''.
        if (!(IsText(a) && IsText(b)) && (IsNumeric(a) || IsNumeric(b)) && !a.isNull() && !b.isNull()) {
            const double x = ToNumber(a), y = ToNumber(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        return QString::compare(a.toString(), b.toString());
    }
    const double x = ToNumber(a), y = ToNumber(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

struct Expr::Node {
    Op op;
    QVariant value; // literals; the field name of Field
    std::vector<std::unique_ptr<Node>> args;
    double sum = 0; // SUM (compensated, so that long lists of amounts add up to the cent) and COUNT
    double compensation = 0;
    qint64 count = 0;
};

namespace {

struct Token {
    enum Kind { End, Number, String, Ident, Symbol } kind = End;
    QString text;
    double number = 0;
};

// Recursive descent with one token of lookahead: each parse method starts with m_tok on its first
// token and leaves it on the first one it does not use. OR binds loosest, then AND, NOT,
// comparisons, sums, products and signs.
class Parser {
public:
    Parser(const QString &text, std::vector<Expr::Node *> &aggregates)
        : m_text(text), m_aggregates(aggregates)
    {
        Advance();
    }

    std::unique_ptr<Expr::Node> ParseAll()
    {
        auto node = ParseOr();
        if (m_tok.kind != Token::End) Fail();
        return node;
    }

private:
    [[noreturn]] void Fail() const { throw Error(QStringLiteral("Espressione non valida: %1").arg(m_text)); }

    void Advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_text.size()) return;
        const QChar c = m_text[m_pos];
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            const int start = m_pos;
            // Takes digits and dots together, so that 1.2.3 becomes one number that fails to
            // convert.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            bool ok = false;
            m_tok.kind = Token::Number;
            m_tok.number = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) Fail();
        } else if (c == u'\'' || c == u'"') {
            ++m_pos;
            QString s;
            // Reads up to the matching quote: 'l''ora' gives l'ora, and the other kind of quote
            // needs no doubling. Text that ends first is an error.
            for (;;) {
                if (m_pos >= m_text.size()) Fail();
                if (m_text[m_pos] == c) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) { // doubled quote
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            m_tok.kind = Token::String;
            m_tok.text = s;
        } else if (c.isLetter() || c == u'_') {
            const int start = m_pos;
            // The dot belongs to the word, so Table.Field arrives as one token and ParsePrimary
            // can strip the prefix.
            while (m_pos < m_text.size() &&
                   (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_' || m_text[m_pos] == u'.'))
                ++m_pos;
            m_tok.kind = Token::Ident;
            m_tok.text = m_text.mid(start, m_pos - start);
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                                QStringLiteral(">=")};
            // Two characters are tried before one, or <= would come out as < followed by =.
            const QString two = m_text.mid(m_pos, 2);
            m_tok.kind = Token::Symbol;
            if (twoChar.contains(two)) {
                m_tok.text = two;
                m_pos += 2;
            } else if (QStringLiteral("+-*/()=<>,").contains(c)) {
                m_tok.text = QString(c);
                ++m_pos;
            } else {
                Fail();
            }
        }
    }

    bool IsSymbol(const char *s) const
    {
        return m_tok.kind == Token::Symbol && m_tok.text == QLatin1String(s);
    }
    bool IsWord(const char *s) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    void Expect(const char *s)
    {
        if (!IsSymbol(s)) Fail();
        Advance();
    }

    static std::unique_ptr<Expr::Node> Make(Op op, std::unique_ptr<Expr::Node> a = nullptr,
                                            std::unique_ptr<Expr::Node> b = nullptr)
    {
        auto n = std::make_unique<Expr::Node>();
        n->op = op;
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Expr::Node> ParseOr()
    {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Advance();
            left = Make(Op::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<Expr::Node> ParseAnd()
    {
        auto left = ParseNot();
        while (IsWord("AND")) {
            Advance();
            left = Make(Op::And, std::move(left), ParseNot());
        }
        return left;
    }

    // Stands above comparison, so NOT a = b means NOT (a = b).
    std::unique_ptr<Expr::Node> ParseNot()
    {
        if (IsWord("NOT")) {
            Advance();
            return Make(Op::Not, ParseNot());
        }
        return ParseCompare();
    }

    std::unique_ptr<Expr::Node> ParseCompare()
    {
        auto left = ParseAdd();
        static const std::pair<const char *, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                          {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        // Tokens match whole, so the order of the table does not matter. One comparison is taken
        // at this level, so a < b < c is an error and a chain needs parentheses: (a < b) = c.
        for (const auto &[symbol, op] : ops) {
            if (IsSymbol(symbol)) {
                Advance();
                return Make(op, std::move(left), ParseAdd());
            }
        }
        return left;
    }

    // Folding each new operand into left groups the operators from the left: 10 - 4 - 3 is (10 -
    // 4) - 3 = 3.
    std::unique_ptr<Expr::Node> ParseAdd()
    {
        auto left = ParseMul();
        for (;;) {
            if (IsSymbol("+")) {
                Advance();
                left = Make(Op::Add, std::move(left), ParseMul());
            } else if (IsSymbol("-")) {
                Advance();
                left = Make(Op::Sub, std::move(left), ParseMul());
            } else {
                return left;
            }
        }
    }

    std::unique_ptr<Expr::Node> ParseMul()
    {
        auto left = ParseUnary();
        for (;;) {
            if (IsSymbol("*")) {
                Advance();
                left = Make(Op::Mul, std::move(left), ParseUnary());
            } else if (IsSymbol("/")) {
                Advance();
                left = Make(Op::Div, std::move(left), ParseUnary());
            } else {
                return left;
            }
        }
    }

    // A sign binds tighter than * and /, so -2 * 3 is (-2) * 3. A plus leaves no node, so +'a'
    // stays text, while a minus turns its operand into a number.
    std::unique_ptr<Expr::Node> ParseUnary()
    {
        if (IsSymbol("-")) {
            Advance();
            return Make(Op::Neg, ParseUnary());
        }
        if (IsSymbol("+")) {
            Advance();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    std::vector<std::unique_ptr<Expr::Node>> ParseArgs()
    {
        std::vector<std::unique_ptr<Expr::Node>> args;
        Expect("(");
        if (IsSymbol(")")) {
            Advance();
            return args;
        }
        for (;;) {
            args.push_back(ParseOr());
            if (IsSymbol(",")) {
                Advance();
                continue;
            }
            Expect(")");
            return args;
        }
    }

    std::unique_ptr<Expr::Node> ParsePrimary()
    {
        if (m_tok.kind == Token::Number) {
            auto n = Make(Op::Number);
            n->value = m_tok.number;
            Advance();
            return n;
        }
        if (m_tok.kind == Token::String) {
            auto n = Make(Op::String);
            n->value = m_tok.text;
            Advance();
            return n;
        }
        if (IsSymbol("(")) {
            Advance();
            auto n = ParseOr();
            Expect(")");
            return n;
        }
        if (m_tok.kind != Token::Ident) Fail();
        const QString name = m_tok.text;
        const QString upper = name.toUpper();
        Advance();
        // TRUE, FALSE and COUNT are taken before field names, so a field called Count is reachable
        // only with a prefix: T.Count does not match the word and becomes the field Count.
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            auto n = Make(Op::Bool);
            n->value = upper == QLatin1String("TRUE");
            return n;
        }
        if (upper == QLatin1String("COUNT")) {
            auto n = Make(Op::Count);
            if (IsSymbol("(")) ParseArgs(); // COUNT() and COUNT(x) count rows alike
            m_aggregates.push_back(n.get());
            return n;
        }
        if (IsSymbol("(")) {
            auto args = ParseArgs();
            auto n = Make(Op::Number);
            if (upper == QLatin1String("IF") && args.size() == 3) {
                n->op = Op::If;
            } else if (upper == QLatin1String("SUM") && args.size() == 1) {
                // Accumulate evaluates the argument for one row at a time, where a nested
                // aggregate would give its running total and not a value of the row.
                if (ContainsAggregate(args[0].get())) Fail();
                n->op = Op::Sum;
                m_aggregates.push_back(n.get());
            } else {
                throw Error(QStringLiteral("Funzione sconosciuta nell'espressione: %1").arg(m_text));
            }
            n->args = std::move(args);
            return n;
        }
        auto n = Make(Op::Field);
        const int dot = name.lastIndexOf(u'.');
        n->value = dot >= 0 ? name.mid(dot + 1) : name;
        return n;
    }

    static bool ContainsAggregate(const Expr::Node *node)
    {
        if (node->op == Op::Sum || node->op == Op::Count) return true;
        for (const auto &a : node->args)
            if (ContainsAggregate(a.get())) return true;
        return false;
    }

    QString m_text;
    std::vector<Expr::Node *> &m_aggregates;
    int m_pos = 0;
    Token m_tok;
};

QVariant Eval(const Expr::Node &n, const FieldReader &read)
{
    // Operands are computed only when asked for, so IF evaluates just the chosen branch, and AND
    // and OR skip the right side once the left decides.
    auto arg = [&](int i) { return Eval(*n.args[i], read); };
    switch (n.op) {
    case Op::Number:
    case Op::String:
    case Op::Bool:
        return n.value;
    case Op::Field:
        return read(n.value.toString());
    case Op::Neg:
        return -ToNumber(arg(0));
    case Op::Not:
        return !ToBool(arg(0));
    case Op::Add: {
        // Text on either side joins, even when both look like numbers, though '3' * 2 is 6.
        // Grouping matters: 1 + 2 + 'x' adds first and then joins, while 'x' + 1 + 2 joins twice.
        const QVariant a = arg(0), b = arg(1);
        if (IsText(a) || IsText(b)) // numbers join a text in Italian form
            return QString(ValueText(a) + ValueText(b));
        return ToNumber(a) + ToNumber(b);
    }
    case Op::Sub:
        return ToNumber(arg(0)) - ToNumber(arg(1));
    case Op::Mul:
        return ToNumber(arg(0)) * ToNumber(arg(1));
    case Op::Div: {
        // The divisor comes first; when it is 0 the dividend is not evaluated.
        const double d = ToNumber(arg(1));
        return d == 0 ? 0.0 : ToNumber(arg(0)) / d;
    }
    case Op::Eq:
        return Compare(arg(0), arg(1)) == 0;
    case Op::Ne:
        return Compare(arg(0), arg(1)) != 0;
    case Op::Lt:
        return Compare(arg(0), arg(1)) < 0;
    case Op::Gt:
        return Compare(arg(0), arg(1)) > 0;
    case Op::Le:
        return Compare(arg(0), arg(1)) <= 0;
    case Op::Ge:
        return Compare(arg(0), arg(1)) >= 0;
    case Op::And:
        return ToBool(arg(0)) && ToBool(arg(1));
    case Op::Or:
        return ToBool(arg(0)) || ToBool(arg(1));
    case Op::If:
        return ToBool(arg(0)) ? arg(1) : arg(2);
    case Op::Sum:
        return n.sum + n.compensation;
    case Op::Count:
        return double(n.count);
    }
    return QVariant();
}

// Neumaier's summation: the rounding error of each addition is kept apart and added at the end.
void AddCompensated(Expr::Node &n, double value)
{
    // Example with 1e16, 1 and -1e16: 1e16 + 1 rounds back to 1e16, so the lost 1 goes to
    // compensation; sum ends at 0, and 0 + 1 gives the right total. The smaller operand is the one
    // that loses digits, hence the two cases. Compiler options that reorder floating point would
    // cancel the correction.
    const double t = n.sum + value;
    if (std::abs(n.sum) >= std::abs(value))
        n.compensation += (n.sum - t) + value;
    else
        n.compensation += (value - t) + n.sum;
    n.sum = t;
}

} // namespace

Expr::Expr(const QString &text) : m_text(text)
{
    Parser parser(text, m_aggregates);
    m_root = parser.ParseAll();
}

// Defined here because destroying or replacing m_root needs the full Node type, which the header
// only declares. A move hands over the heap nodes where they are, so the plain pointers in
// m_aggregates stay valid.
Expr::~Expr() = default;
Expr::Expr(Expr &&) noexcept = default;
Expr &Expr::operator=(Expr &&) noexcept = default;

QVariant Expr::Evaluate(const FieldReader &read) const
{
    return Eval(*m_root, read);
}

// Goes through the list and not the tree, so a SUM inside an IF branch adds the row whether or not
// that branch is chosen. A SUM argument that is missing or not a number adds 0.
void Expr::Accumulate(const FieldReader &read)
{
    for (Node *n : m_aggregates) {
        if (n->op == Op::Count)
            ++n->count;
        else
            AddCompensated(*n, ToNumber(Eval(*n->args[0], read)));
    }
}

void Expr::ResetAggregates()
{
    for (Node *n : m_aggregates) {
        n->sum = 0;
        n->compensation = 0;
        n->count = 0;
    }
}

// Gives three numbers for each aggregate, in the order the parser listed them. The compensation
// must go along, or a restored sum would lose the small amounts held apart. The count is exact as
// a double up to 2^53.
std::vector<double> Expr::SaveAggregates() const
{
    std::vector<double> saved;
    for (const Node *n : m_aggregates) {
        saved.push_back(n->sum);
        saved.push_back(n->compensation);
        saved.push_back(double(n->count));
    }
    return saved;
}

// Expects a list saved from this same expression, since entries go by position. Only whole groups
// of three are used: five numbers restore the first aggregate and leave a second as it is.
void Expr::RestoreAggregates(const std::vector<double> &saved)
{
    for (size_t i = 0; i < m_aggregates.size() && 3 * i + 2 < saved.size(); ++i) {
        m_aggregates[i]->sum = saved[3 * i];
        m_aggregates[i]->compensation = saved[3 * i + 1];
        m_aggregates[i]->count = qint64(saved[3 * i + 2]);
    }
}

} // namespace rep
