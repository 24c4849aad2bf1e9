/*
 * Compiles a formula's text into a flat block of nodes and evaluates it as often as needed.
 * Compile() runs the Parser, which resolves names through IFormulaScope, checks them, and appends
 * nodes to m_nodes and their operand lists to m_args. Operands are added before their operator, so
 * the last node is the root, from which Evaluate() starts an Evaluator that fetches values through
 * IFormulaValues. The fields a formula reads are collected on the way as its dependencies. A
 * failed compilation leaves no nodes, and Evaluate() then reports an uncompiled formula instead of
 * calculating.
 */
#include "FormEngine/CFormula.h"
#include <cstddef>
#include <algorithm>
#include <cwctype>

namespace FormEngine {

// Field is a single value, GroupField the values of all rows of a group. The Parser makes a
// GroupField only as a direct argument of SUM, MAX or MIN, and the Evaluator relies on that.
enum class NodeKind { Number, Field, GroupField, Negate, Sum, Product, Compare, Call };
enum class Function { Sum, Max, Min, Round, If, And, Or, Not, Abs };
enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// The kind decides which of the other members count. Nodes refer to each other by index through
// m_args, not by pointer, so the vectors may grow while parsing.
struct CFormulaNode {
    NodeKind kind = NodeKind::Number;
    Function function = Function::Sum;
    CompareOp compare = CompareOp::Equal;
    CDecimal number;
    int field = -1;
    // Negative for a field outside any repeating group; the Evaluator then reads row 0 whatever
    // row it was given.
    int group = -1;
    unsigned firstArg = 0; // operands: m_args[firstArg, firstArg + argCount)
    unsigned argCount = 0;
};

// An entry of an operand list. The operator sits with the operand on its right, so a chain of n
// operands needs just n entries.
struct CFormulaArg {
    int node;
    wchar_t op; // Sum: '+'/'-' before each operand after the first; Product: '*'/'/'
};

namespace {

// End stands for the end of the text and also for an unknown symbol, after which the error is
// already recorded.
struct Token {
    enum Kind { End, Number, Name, Op, LParen, RParen, Comma, Colon } kind = End;
    std::wstring text;
    // Offset from 0 in the formula; Fail() adds 1 for the message.
    size_t pos = 0;
};

bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }

// Accepts L or l with one to four digits and a value above 0: "L12" gives 12, "L0" and "L12345"
// are refused. The length limit also keeps n at 9999 or less.
bool IsLineName(const std::wstring& name, int& line)
{
    if (name.size() < 2 || name.size() > 5 || (name[0] != L'L' && name[0] != L'l')) return false;
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
        n = n * 10 + (name[i] - L'0');
    }
    line = n;
    return n > 0;
}

// The limits count arguments as written: the range in SUM(L1:L5) is one argument, however many
// operands it yields.
struct FunctionName {
    const wchar_t* name;
    Function function;
    int minArgs, maxArgs;
};
const FunctionName kFunctions[] = {
    {L"SUM", Function::Sum, 1, 1000}, {L"MAX", Function::Max, 1, 1000}, {L"MIN", Function::Min, 1, 1000},
    {L"ROUND", Function::Round, 2, 2}, {L"IF", Function::If, 3, 3},     {L"AND", Function::And, 1, 1000},
    {L"OR", Function::Or, 1, 1000},    {L"NOT", Function::Not, 1, 1},   {L"ABS", Function::Abs, 1, 1},
};

// These functions may take line ranges and the fields of other groups as arguments; see
// Argument().
bool IsAggregate(Function f) { return f == Function::Sum || f == Function::Max || f == Function::Min; }

// Recursive descent, from the loosest binding to the tightest: comparison, plus and minus, times
// and divide, sign, primary. Each parsing method expects m_token to be the first token of its part
// and leaves it on the token after that part. A method that fails has recorded the message and
// returns kNone or false, and its callers give up too.
class Parser {
public:
    Parser(const std::wstring& text, const IFormulaScope& scope, int group, std::vector<CFormulaNode>& nodes,
           std::vector<CFormulaArg>& args)
        : m_text(text), m_scope(scope), m_group(group), m_nodes(nodes), m_args(args)
    {
        m_deps.reserve(8);
        // A term takes a few characters at least, so the blocks rarely grow (a line range
        // is the exception: it stands for many terms).
        m_nodes.reserve(text.size() / 3 + 2);
        m_args.reserve(text.size() / 3 + 2);
        m_pending.reserve(16);
    }

    // True with the root as the last node.
    bool Parse(std::wstring& error, std::vector<int>& deps)
    {
        Next();
        const Node node = Expression(0);
        // A complete expression may be followed by more text, as in "1 2", where the 2 is left
        // over.
        if (node != kNone && m_token.kind != Token::End) Fail(L"多余的 \"" + m_token.text + L"\"");
        // The message decides, not the node: in "1 $" the 1 parses well, while the unknown symbol
        // ends the tokens and leaves only a message behind.
        if (!m_error.empty()) {
            error = m_error;
            return false;
        }
        std::sort(m_deps.begin(), m_deps.end());
        // A field used several times is listed once, and the list is in ascending order.
        m_deps.erase(std::unique(m_deps.begin(), m_deps.end()), m_deps.end());
        deps = std::move(m_deps);
        return true;
    }

private:
    // A node's index in the block; kNone after a failure.
    using Node = int;
    static constexpr Node kNone = -1;

    Node Add(const CFormulaNode& node)
    {
        m_nodes.push_back(node);
        return static_cast<Node>(m_nodes.size() - 1);
    }

    // Operands are gathered on m_pending while they are parsed (an operand's own operands
    // come and go above them) and moved into the block when their operator is complete.
    size_t OpenOperands() const { return m_pending.size(); }
    void Operand(Node node, wchar_t op = 0) { m_pending.push_back({node, op}); }
    // Copies the operands gathered since open into m_args as one unbroken run and adds their
    // operator. For 1+2*3 the numbers become nodes 0, 1 and 2. The product closes first with the
    // run [1, 2] as node 3, then the sum with [0, 3] as node 4, so m_args ends as [1, 2, 0, 3].
    Node CloseOperands(CFormulaNode node, size_t open)
    {
        node.firstArg = static_cast<unsigned>(m_args.size());
        node.argCount = static_cast<unsigned>(m_pending.size() - open);
        m_args.insert(m_args.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(open), m_pending.end());
        m_pending.resize(open);
        return Add(node);
    }
    const CFormulaNode& ArgNode(const CFormulaNode& n, unsigned i) const { return m_nodes[m_args[n.firstArg + i].node]; }

    // Keeps the first message, since later ones tend to follow from it. The position is that of
    // m_token, so a caller that has read ahead sets the token or its pos back before calling.
    void Fail(const std::wstring& what)
    {
        if (m_error.empty()) m_error = L"第" + std::to_wstring(m_token.pos + 1) + L"个字符处" + what;
    }

    // Replaces m_token with the next token and leaves m_pos just behind it. Anything still needed
    // from the old token must be saved before the call.
    void Next()
    {
        size_t& i = m_pos;
        while (i < m_text.size() && std::iswspace(m_text[i])) ++i;
        // A fresh token is of kind End with no text, which is what stays when the text runs out.
        m_token = Token();
        m_token.pos = i;
        if (i >= m_text.size()) return;
        wchar_t c = m_text[i];
        size_t start = i;
        if ((c >= L'0' && c <= L'9') || c == L'.') {
            while (i < m_text.size() && ((m_text[i] >= L'0' && m_text[i] <= L'9') || m_text[i] == L'.')) ++i;
            // Digits and points are taken together, so "1.2.3" is one token; CDecimal::Parse() in
            // Primary() judges whether it is a number.
            m_token.kind = Token::Number;
        } else if (IsNameStart(c)) {
            while (i < m_text.size() && (IsNameChar(m_text[i]) || m_text[i] == L'.')) ++i;
            m_token.kind = Token::Name;
        } else if (c == L'<' || c == L'>' || c == L'=' || c == L'!') {
            ++i;
            // Joins <=, >=, ==, != and <>. A lone "!" also becomes an Op, but no rule takes it, so
            // it ends in an error.
            if (i < m_text.size() && (m_text[i] == L'=' || (c == L'<' && m_text[i] == L'>'))) ++i;
            m_token.kind = Token::Op;
        } else {
            ++i;
            m_token.kind = c == L'(' ? Token::LParen : c == L')' ? Token::RParen : c == L',' ? Token::Comma
                           : c == L':' ? Token::Colon : Token::Op;
            if (m_token.kind == Token::Op && !wcschr(L"+-*/", c)) {
                m_token.text = std::wstring(1, c);
                Fail(L"有不认识的符号 \"" + m_token.text + L"\"");
                // Ends the parse early: the methods above see the end of the text, and their own
                // complaints do not replace the message just recorded.
                m_token.kind = Token::End;
                return;
            }
        }
        m_token.text = m_text.substr(start, i - start);
    }

    // The token is one of these one-character operators. Asked at every level of every
    // operand: comparing whole strings each time made compiling a form's formulas slow.
    bool IsOp(const wchar_t (&ops)[3]) const
    {
        return m_token.kind == Token::Op && m_token.text.size() == 1 && (m_token.text[0] == ops[0] || m_token.text[0] == ops[1]);
    }

    bool IsCompare() const
    {
        static const wchar_t* kOps[] = {L"=", L"==", L"<>", L"!=", L"<", L"<=", L">", L">="};
        if (m_token.kind != Token::Op) return false;
        for (const wchar_t* op : kOps)
            if (m_token.text == op) return true;
        return false;
    }

    // Bounds the recursion of the Parser and, since the nodes nest no deeper than the text, that
    // of the Evaluator. Parentheses, signs and calls each add a level; the terms of a chain do
    // not.
    bool Deeper(int depth)
    {
        if (depth <= CFormula::kMaxDepth) return true;
        Fail(L"嵌套过深");
        return false;
    }

    CompareOp CompareOfToken() const
    {
        const std::wstring& t = m_token.text;
        if (t == L"=" || t == L"==") return CompareOp::Equal;
        if (t == L"<>" || t == L"!=") return CompareOp::NotEqual;
        if (t == L"<") return CompareOp::Less;
        if (t == L"<=") return CompareOp::LessEqual;
        if (t == L">") return CompareOp::Greater;
        // What remains is ">=", provided that IsCompare() was asked first.
        return CompareOp::GreaterEqual;
    }

    // Takes at most one comparison: in "1<2<3" the second "<" is left over and Parse() refuses it,
    // while "(1<2)<3" compares the result 1 with 3.
    Node Expression(int depth)
    {
        if (!Deeper(depth)) return kNone;
        Node left = Additive(depth);
        if (left == kNone || !IsCompare()) return left;
        CFormulaNode node;
        node.kind = NodeKind::Compare;
        // Must be read before Next() replaces the operator token.
        node.compare = CompareOfToken();
        const size_t open = OpenOperands();
        Operand(left);
        Next();
        Node right = Additive(depth);
        if (right == kNone) return kNone;
        Operand(right);
        return CloseOperands(node, open);
    }

    // Chains are flat, so a long sum does not nest (a formula of thousands of terms would
    // otherwise recurse once per term when it is evaluated).

    Node Additive(int depth) { return Chain(depth, L"+-", NodeKind::Sum, &Parser::Multiplicative); }

    Node Multiplicative(int depth) { return Chain(depth, L"*/", NodeKind::Product, &Parser::Unary); }

    // operand (op operand)*: a lone operand is returned as it is, a longer chain as one node.
    Node Chain(int depth, const wchar_t (&ops)[3], NodeKind kind, Node (Parser::*operand)(int))
    {
        Node first = (this->*operand)(depth);
        if (first == kNone || !IsOp(ops)) return first;
        CFormulaNode node;
        node.kind = kind;
        const size_t open = OpenOperands();
        Operand(first);
        while (IsOp(ops)) {
            // Saved before Next(), then stored with the operand that follows it.
            const wchar_t op = m_token.text[0];
            Next();
            Node next = (this->*operand)(depth);
            if (next == kNone) return kNone;
            Operand(next, op);
        }
        return CloseOperands(node, open);
    }

    // A sign binds tighter than * and /, so -2*3 is the product of a negated 2 and 3. A plus
    // leaves no node.
    Node Unary(int depth)
    {
        if (IsOp(L"+-")) {
            bool negate = m_token.text[0] == L'-';
            Next();
            // A row of signs such as "---5" recurses once per sign, so it has to count as nesting.
            if (!Deeper(depth + 1)) return kNone;
            Node operand = Unary(depth + 1);
            if (operand == kNone || !negate) return operand;
            CFormulaNode node;
            node.kind = NodeKind::Negate;
            const size_t open = OpenOperands();
            Operand(operand);
            return CloseOperands(node, open);
        }
        return Primary(depth, false);
    }

    Node Primary(int depth, bool inAggregate)
    {
        switch (m_token.kind) {
        case Token::Number: {
            CFormulaNode node;
            if (!CDecimal::Parse(m_token.text, node.number)) {
                Fail(L"数字 \"" + m_token.text + L"\" 写得不对");
                return kNone;
            }
            Next();
            return Add(node);
        }
        // Parentheses leave no node of their own: the inner node is returned, and the order of the
        // nodes alone keeps the grouping.
        case Token::LParen: {
            Next();
            Node inner = Expression(depth + 1);
            if (inner == kNone) return kNone;
            if (m_token.kind != Token::RParen) {
                Fail(L"缺少 \")\"");
                return kNone;
            }
            Next();
            return inner;
        }
        case Token::Name: return NameOrCall(depth);
        case Token::End: Fail(L"公式不完整"); return kNone;
        default: Fail(L"不应出现 \"" + m_token.text + L"\""); return kNone;
        }
    }

    // Decides how a field may be read. A field outside any group, or in the formula's own group,
    // is a single value, even inside SUM. A field of another group has many rows and is accepted
    // only in an aggregate. For a formula of group 2, a field of group 2 is read from the current
    // row, and one of group 3 needs SUM, MAX or MIN.
    Node FieldNode(int field, bool inAggregate)
    {
        const int group = m_scope.GroupOf(field);
        if (!m_scope.IsNumeric(field)) {
            Fail(L"项目 " + m_token.text + L" 不是数值, 不能参与计算");
            return kNone;
        }
        CFormulaNode node;
        node.field = field;
        node.group = group;
        if (group < 0 || group == m_group) {
            node.kind = NodeKind::Field;
        } else if (inAggregate) {
            node.kind = NodeKind::GroupField;
        } else {
            Fail(L"重复行的项目 " + m_token.text + L" 只能在 SUM、MAX 或 MIN 中使用");
            return kNone;
        }
        // Recorded after the checks, so the list holds accepted fields; Parse() removes the
        // repeats.
        m_deps.push_back(field);
        return Add(node);
    }

    // Ln: the one numeric field of line n.
    Node LineNode(int line)
    {
        CLineFields fields;
        if (!m_scope.FieldsOfLine(line, fields)) {
            Fail(L"没有第" + std::to_wstring(line) + L"行");
            return kNone;
        }
        // With no numeric field there is nothing to read, and with several the choice would be a
        // guess, so the author has to name the field.
        if (fields.count != 1) {
            Fail(L"第" + std::to_wstring(line) + L"行没有或有多个数值项目, 请写项目编号");
            return kNone;
        }
        return FieldNode(fields.first[0], false);
    }

    // Its fields become operands of the open call.
    bool LineRange(int from)
    {
        Next(); // the colon
        int to = 0;
        // Both ends are included and may be equal, as in L3:L3; a range that runs backwards is
        // refused.
        if (m_token.kind != Token::Name || !IsLineName(m_token.text, to) || to < from) {
            Fail(L"行范围应写作 L1:L5");
            return false;
        }
        for (int line = from; line <= to; ++line) {
            CLineFields fields;
            if (!m_scope.FieldsOfLine(line, fields)) continue;
            for (int f : fields) {
                Node node = FieldNode(f, true);
                if (node == kNone) return false;
                Operand(node);
            }
        }
        Next();
        return true;
    }

    Node NameOrCall(int depth)
    {
        std::wstring name = m_token.text;
        // Kept so that the errors about the function point at its name instead of at the token
        // reached by then.
        size_t namePos = m_token.pos;
        Next();
        // Without a parenthesis the name is a reference. At this point m_token is already the
        // token after the name, as callers expect.
        if (m_token.kind != Token::LParen) return Reference(name, false);
        const FunctionName* fn = nullptr;
        std::wstring upper = name;
        // Function names are accepted in any letter case, since the table holds them in capitals.
        std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
        for (const FunctionName& f : kFunctions)
            if (upper == f.name) fn = &f;
        if (!fn) {
            m_token.pos = namePos;
            Fail(L"没有函数 " + name);
            return kNone;
        }
        if (!Deeper(depth + 1)) return kNone;
        CFormulaNode call;
        call.kind = NodeKind::Call;
        call.function = fn->function;
        const size_t open = OpenOperands();
        Next();
        int count = 0;
        for (;;) {
            // Argument() puts its operands on m_pending itself, because a line range yields
            // several or none.
            if (!Argument(depth + 1, IsAggregate(fn->function))) return kNone;
            ++count;
            if (m_token.kind == Token::Comma) {
                Next();
                continue;
            }
            if (m_token.kind != Token::RParen) {
                Fail(L"缺少 \")\"");
                return kNone;
            }
            Next();
            break;
        }
        // The Evaluator reads the arguments of ROUND, IF, NOT and ABS by position without
        // checking, so a wrong count must not get past here.
        if (count < fn->minArgs || count > fn->maxArgs) {
            m_token.pos = namePos;
            Fail(L"函数 " + name + L" 的参数个数不对");
            return kNone;
        }
        const Node node = CloseOperands(call, open);
        if (fn->function == Function::Round) {
            // The number of digits has to be written as a plain number: "1+1" or "-1" would be a
            // Sum or Negate node and is refused. The Evaluator can therefore read it from the node
            // without evaluating it.
            const CFormulaNode& digits = ArgNode(m_nodes[node], 1);
            if (digits.kind != NodeKind::Number || digits.number.Scale() != 0 || digits.number.Mantissa() < 0 ||
                digits.number.Mantissa() > 10) {
                m_token.pos = namePos;
                Fail(L"ROUND 的位数应为 0 到 10 的整数");
                return kNone;
            }
        }
        return node;
    }

    // One or more operands (a line range) of the open call.
    bool Argument(int depth, bool aggregate)
    {
        int line = 0;
        if (aggregate && m_token.kind == Token::Name) {
            // A bare reference inside an aggregate may be a range or all lines of a group.
            size_t save = m_pos;
            Token saved = m_token;
            Next();
            bool bare = m_token.kind == Token::Comma || m_token.kind == Token::RParen || m_token.kind == Token::Colon;
            if (bare && m_token.kind == Token::Colon) {
                if (!IsLineName(saved.text, line)) {
                    // Puts the error at the name in front of the colon.
                    m_token = saved;
                    Fail(L"行范围应写作 L1:L5");
                    return false;
                }
                return LineRange(line);
            }
            if (bare) {
                Token after = m_token;
                // The name is made current again so that an error in Reference() points at it; the
                // token after it returns on success.
                m_token = saved;
                Node ref = Reference(saved.text, true);
                if (ref == kNone) return false;
                m_token = after;
                Operand(ref);
                return true;
            }
            m_pos = save;
            m_token = saved;
        }
        Node arg = Expression(depth);
        if (arg == kNone) return false;
        Operand(arg);
        return true;
    }

    Node Reference(const std::wstring& name, bool inAggregate)
    {
        int line = 0;
        int field = m_scope.FindField(name);
        if (field < 0 && IsLineName(name, line)) return LineNode(line);
        if (field < 0) {
            Fail(L"没有项目 " + name);
            return kNone;
        }
        Token saved = m_token;
        // FieldNode() takes the name for its messages from m_token, which has already moved on, so
        // the name is lent to it and the real token put back on success.
        m_token.text = name;
        Node node = FieldNode(field, inAggregate);
        if (node != kNone) m_token = saved;
        return node;
    }

    const std::wstring& m_text;
    const IFormulaScope& m_scope;
    // Group of the line the formula belongs to; its fields are read from the current row.
    int m_group;
    size_t m_pos = 0;
    Token m_token;
    std::wstring m_error;
    std::vector<int> m_deps;
    std::vector<CFormulaNode>& m_nodes;
    std::vector<CFormulaArg>& m_args;
    // Works as a stack shared by all operators still open, each remembering the size at which its
    // own operands begin.
    std::vector<CFormulaArg> m_pending;
};

// Truth values are ordinary numbers, 1 and 0, so "(a>0)*5" gives 5 or 0.
CDecimal Truth(bool b) { return CDecimal::FromInt(b ? 1 : 0); }

// Walks the nodes from the root for one row. It changes nothing in the formula, and m_error holds
// the reason after a false result.
class Evaluator {
public:
    Evaluator(const IFormulaValues& values, int row, const std::vector<CFormulaNode>& nodes, const std::vector<CFormulaArg>& args)
        : m_values(values), m_row(row), m_nodes(nodes), m_args(args)
    {
    }

    // Returns false when the value cannot be calculated; out may then hold an intermediate value
    // and must not be used.
    bool Eval(const CFormulaNode& n, CDecimal& out)
    {
        switch (n.kind) {
        case NodeKind::Number: out = n.number; return true;
        case NodeKind::Field: out = m_values.Value(n.field, n.group < 0 ? 0 : m_row); return true;
        // Values() handles these nodes before they get here, as they are direct arguments of an
        // aggregate.
        case NodeKind::GroupField: return Fail(L"重复行的项目只能求和");
        case NodeKind::Negate: return Eval(Arg(n, 0), out) && (out.Negate(out) || Overflow());
        case NodeKind::Sum: return Chain(n, out);
        case NodeKind::Product: return Chain(n, out);
        case NodeKind::Compare: return Compare(n, out);
        case NodeKind::Call: return Call(n, out);
        }
        return false;
    }

    std::wstring m_error;

private:
    const CFormulaNode& Arg(const CFormulaNode& n, unsigned i) const { return m_nodes[m_args[n.firstArg + i].node]; }

    bool Fail(const std::wstring& what)
    {
        if (m_error.empty()) m_error = what;
        return false;
    }
    // Returns false like Fail(), so "step || Overflow()" records the message and fails in one
    // expression.
    bool Overflow() { return Fail(L"计算结果超出范围"); }

    // Works from left to right with out as the running result: 10-3-2 gives 7, then 5, and 8/2*4
    // gives 4, then 16. The first operand has no operator, so the loop starts at 1.
    bool Chain(const CFormulaNode& n, CDecimal& out)
    {
        if (!Eval(Arg(n, 0), out)) return false;
        for (unsigned i = 1; i < n.argCount; ++i) {
            CDecimal v;
            if (!Eval(Arg(n, i), v)) return false;
            bool ok = false;
            switch (m_args[n.firstArg + i].op) {
            case L'+': ok = out.Add(v, out); break;
            case L'-': ok = out.Subtract(v, out); break;
            case L'*': ok = out.Multiply(v, out); break;
            default:
                // Tested before dividing, so that a zero divisor gets its own message and not the
                // one about the range.
                if (v.IsZero()) return Fail(L"除数为零");
                ok = out.Divide(v, out);
                break;
            }
            if (!ok) return Overflow();
        }
        return true;
    }

    bool Compare(const CFormulaNode& n, CDecimal& out)
    {
        CDecimal a, b;
        if (!Eval(Arg(n, 0), a) || !Eval(Arg(n, 1), b)) return false;
        const int c = a.Compare(b);
        bool r = false;
        switch (n.compare) {
        case CompareOp::Equal: r = c == 0; break;
        case CompareOp::NotEqual: r = c != 0; break;
        case CompareOp::Less: r = c < 0; break;
        case CompareOp::LessEqual: r = c <= 0; break;
        case CompareOp::Greater: r = c > 0; break;
        case CompareOp::GreaterEqual: r = c >= 0; break;
        }
        out = Truth(r);
        return true;
    }

    // SUM, MAX or MIN folded one value at a time, in the order of the values. An overflow
    // is told only once every argument has been evaluated: an argument's own problem, such
    // as a division by zero, is the one reported.
    struct Aggregate {
        Function function;
        // Tells "no value yet" from a result of zero. The first value is taken as it is, so
        // MAX(-5, -2) gives -2 and is not compared with a starting zero.
        bool any = false;
        bool overflow = false;
        CDecimal result;
    };
    static void Take(Aggregate& a, const CDecimal& v)
    {
        // The sum is already lost, so later values are ignored, though their arguments are still
        // evaluated for errors of their own.
        if (a.overflow) return;
        if (!a.any) {
            a.result = v;
            a.any = true;
        } else if (a.function == Function::Sum) {
            a.overflow = !a.result.Add(v, a.result);
        } else if ((v.Compare(a.result) > 0) == (a.function == Function::Max) && v.Compare(a.result) != 0) {
            // Reached when "v is greater" agrees with "the function is MAX" and the two differ.
            // For MIN with 3 so far, a 1 is not greater and the function is not MAX, so 1 is
            // taken; another 3 changes nothing.
            a.result = v;
        }
    }

    // Every value an aggregate argument stands for.
    bool Values(const CFormulaNode& arg, Aggregate& a)
    {
        if (arg.kind == NodeKind::GroupField) {
            const int rows = m_values.RowCount(arg.group);
            // Reads every row of the group, not just the current one. A group without rows adds no
            // value.
            for (int r = 0; r < rows; ++r) Take(a, m_values.Value(arg.field, r));
            return true;
        }
        CDecimal v;
        if (!Eval(arg, v)) return false;
        Take(a, v);
        return true;
    }

    bool Call(const CFormulaNode& n, CDecimal& out)
    {
        switch (n.function) {
        case Function::Sum:
        case Function::Max:
        case Function::Min: {
            Aggregate a{n.function, false, false, CDecimal()};
            for (unsigned i = 0; i < n.argCount; ++i)
                if (!Values(Arg(n, i), a)) return false;
            if (a.overflow) return Overflow();
            // If no argument yielded a value, this is the default CDecimal that the aggregate
            // started with.
            out = a.result;
            return true;
        }
        case Function::Round: {
            CDecimal v;
            if (!Eval(Arg(n, 0), v)) return false;
            return v.Round(static_cast<int>(Arg(n, 1).number.Mantissa()), out) || Overflow();
        }
        case Function::If: {
            CDecimal c;
            if (!Eval(Arg(n, 0), c)) return false;
            // Only the chosen branch is evaluated, so IF(b=0, 0, a/b) gives 0 for a zero b and
            // does not fail on the division.
            return Eval(Arg(n, c.IsZero() ? 2 : 1), out);
        }
        case Function::And:
        case Function::Or: {
            const bool isAnd = n.function == Function::And;
            for (unsigned i = 0; i < n.argCount; ++i) {
                CDecimal v;
                if (!Eval(Arg(n, i), v)) return false;
                // Stops at the first argument that settles the result: a zero for AND, a non-zero
                // value for OR. Later arguments are not evaluated, so AND(b<>0, a/b>1) does not
                // divide when b is zero.
                if (v.IsZero() == isAnd) {
                    out = Truth(!isAnd);
                    return true;
                }
            }
            out = Truth(isAnd);
            return true;
        }
        case Function::Not: {
            CDecimal v;
            if (!Eval(Arg(n, 0), v)) return false;
            out = Truth(v.IsZero());
            return true;
        }
        case Function::Abs: {
            if (!Eval(Arg(n, 0), out)) return false;
            // A value that is not negative is already the answer; otherwise it is negated in
            // place, and that step can overflow.
            return !out.IsNegative() || out.Negate(out) || Overflow();
        }
        }
        return false;
    }

    const IFormulaValues& m_values;
    // Applies to fields of a repeating group; the others are read from row 0.
    int m_row;
    const std::vector<CFormulaNode>& m_nodes;
    const std::vector<CFormulaArg>& m_args;
};

} // namespace

// Defined here and not in the header because the vectors' node and operand types are complete only
// in this file, and destroying or moving the vectors needs them.
CFormula::CFormula() = default;
CFormula::~CFormula() = default;
CFormula::CFormula(CFormula&&) noexcept = default;
CFormula& CFormula::operator=(CFormula&&) noexcept = default;

// The object can be compiled again with another text. The old nodes and dependencies are dropped
// first, so a failure does not leave the previous formula in force. Dependencies are filled on
// success alone.
bool CFormula::Compile(const std::wstring& text, const IFormulaScope& scope, int group, std::wstring& error)
{
    m_nodes.clear();
    m_args.clear();
    m_dependencies.clear();
    if (text.size() > kMaxLength) {
        error = L"公式过长 (最多 " + std::to_wstring(kMaxLength) + L" 个字符)";
        return false;
    }
    Parser parser(text, scope, group, m_nodes, m_args);
    if (parser.Parse(error, m_dependencies)) return true;
    // The Parser has written straight into these vectors. Without clearing them, the last node of
    // an unfinished formula would pass for its root.
    m_nodes.clear();
    m_args.clear();
    return false;
}

bool CFormula::Evaluate(const IFormulaValues& values, int row, CDecimal& out, std::wstring& error) const
{
    if (m_nodes.empty()) {
        error = L"公式未编译";
        return false;
    }
    Evaluator evaluator(values, row, m_nodes, m_args);
    // The root is the last node because each operator is added after its operands.
    if (evaluator.Eval(m_nodes.back(), out)) return true;
    error = evaluator.m_error;
    return false;
}

} // namespace FormEngine
