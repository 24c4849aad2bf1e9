#include "FormEngine/CFormula.h"
#include <algorithm>
#include <cwctype>

namespace FormEngine {

enum class NodeKind { Number, Field, GroupField, Negate, Sum, Product, Compare, Call };
enum class Function { Sum, Max, Min, Round, If, And, Or, Not, Abs };

struct CFormulaNode {
    NodeKind kind = NodeKind::Number;
    CDecimal number;
    int field = -1;
    int group = -1;
    Function function = Function::Sum;
    std::wstring compare;           // Compare: the operator
    std::vector<wchar_t> ops;       // Sum: '+'/'-' before each operand after the first; Product: '*'/'/'
    std::vector<std::unique_ptr<CFormulaNode>> args;
};

namespace {

struct Token {
    enum Kind { End, Number, Name, Op, LParen, RParen, Comma, Colon } kind = End;
    std::wstring text;
    size_t pos = 0;
};

bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }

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

bool IsAggregate(Function f) { return f == Function::Sum || f == Function::Max || f == Function::Min; }

class Parser {
public:
    Parser(const std::wstring& text, const IFormulaScope& scope, int group)
        : m_text(text), m_scope(scope), m_group(group)
    {
        m_deps.reserve(8);
    }

    std::unique_ptr<CFormulaNode> Parse(std::wstring& error, std::vector<int>& deps)
    {
        Next();
        auto node = Expression(0);
        if (node && m_token.kind != Token::End) Fail(L"多余的 \"" + m_token.text + L"\"");
        if (!m_error.empty()) {
            error = m_error;
            return nullptr;
        }
        std::sort(m_deps.begin(), m_deps.end());
        m_deps.erase(std::unique(m_deps.begin(), m_deps.end()), m_deps.end());
        deps = std::move(m_deps);
        return node;
    }

private:
    using Node = std::unique_ptr<CFormulaNode>;

    void Fail(const std::wstring& what)
    {
        if (m_error.empty()) m_error = L"第" + std::to_wstring(m_token.pos + 1) + L"个字符处" + what;
    }

    void Next()
    {
        size_t& i = m_pos;
        while (i < m_text.size() && std::iswspace(m_text[i])) ++i;
        m_token = Token();
        m_token.pos = i;
        if (i >= m_text.size()) return;
        wchar_t c = m_text[i];
        size_t start = i;
        if ((c >= L'0' && c <= L'9') || c == L'.') {
            while (i < m_text.size() && ((m_text[i] >= L'0' && m_text[i] <= L'9') || m_text[i] == L'.')) ++i;
            m_token.kind = Token::Number;
        } else if (IsNameStart(c)) {
            while (i < m_text.size() && (IsNameChar(m_text[i]) || m_text[i] == L'.')) ++i;
            m_token.kind = Token::Name;
        } else if (c == L'<' || c == L'>' || c == L'=' || c == L'!') {
            ++i;
            if (i < m_text.size() && (m_text[i] == L'=' || (c == L'<' && m_text[i] == L'>'))) ++i;
            m_token.kind = Token::Op;
        } else {
            ++i;
            m_token.kind = c == L'(' ? Token::LParen : c == L')' ? Token::RParen : c == L',' ? Token::Comma
                           : c == L':' ? Token::Colon : Token::Op;
            if (m_token.kind == Token::Op && !wcschr(L"+-*/", c)) {
                m_token.text = std::wstring(1, c);
                Fail(L"有不认识的符号 \"" + m_token.text + L"\"");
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

    bool Deeper(int depth)
    {
        if (depth <= CFormula::kMaxDepth) return true;
        Fail(L"嵌套过深");
        return false;
    }

    Node Expression(int depth)
    {
        if (!Deeper(depth)) return nullptr;
        Node left = Additive(depth);
        if (!left || !IsCompare()) return left;
        auto node = std::make_unique<CFormulaNode>();
        node->kind = NodeKind::Compare;
        node->compare = m_token.text == L"==" ? L"=" : m_token.text == L"!=" ? L"<>" : m_token.text;
        Next();
        Node right = Additive(depth);
        if (!right) return nullptr;
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        return node;
    }

    // Chains are flat, so a long sum does not nest (a formula of thousands of terms would
    // otherwise recurse once per term when it is evaluated and freed).
    // Compiling a form is mostly allocating: a chain's lists grown one operand at a time
    // took several allocations each.
    static void ReserveOperands(CFormulaNode& node)
    {
        node.args.reserve(4);
        node.ops.reserve(3);
    }

    Node Additive(int depth) { return Chain(depth, L"+-", NodeKind::Sum, &Parser::Multiplicative); }

    Node Multiplicative(int depth) { return Chain(depth, L"*/", NodeKind::Product, &Parser::Unary); }

    // operand (op operand)*: a lone operand is returned as it is, a longer chain as one node.
    Node Chain(int depth, const wchar_t (&ops)[3], NodeKind kind, Node (Parser::*operand)(int))
    {
        Node first = (this->*operand)(depth);
        if (!first) return nullptr;
        if (!IsOp(ops)) return first;
        auto node = std::make_unique<CFormulaNode>();
        node->kind = kind;
        ReserveOperands(*node);
        node->args.push_back(std::move(first));
        while (IsOp(ops)) {
            node->ops.push_back(m_token.text[0]);
            Next();
            Node next = (this->*operand)(depth);
            if (!next) return nullptr;
            node->args.push_back(std::move(next));
        }
        return node;
    }

    Node Unary(int depth)
    {
        if (IsOp(L"+-")) {
            bool negate = m_token.text[0] == L'-';
            Next();
            if (!Deeper(depth + 1)) return nullptr;
            Node operand = Unary(depth + 1);
            if (!operand || !negate) return operand;
            auto node = std::make_unique<CFormulaNode>();
            node->kind = NodeKind::Negate;
            node->args.push_back(std::move(operand));
            return node;
        }
        return Primary(depth, false);
    }

    Node Primary(int depth, bool inAggregate)
    {
        switch (m_token.kind) {
        case Token::Number: {
            auto node = std::make_unique<CFormulaNode>();
            if (!CDecimal::Parse(m_token.text, node->number)) {
                Fail(L"数字 \"" + m_token.text + L"\" 写得不对");
                return nullptr;
            }
            Next();
            return node;
        }
        case Token::LParen: {
            Next();
            Node inner = Expression(depth + 1);
            if (!inner) return nullptr;
            if (m_token.kind != Token::RParen) {
                Fail(L"缺少 \")\"");
                return nullptr;
            }
            Next();
            return inner;
        }
        case Token::Name: return NameOrCall(depth);
        case Token::End: Fail(L"公式不完整"); return nullptr;
        default: Fail(L"不应出现 \"" + m_token.text + L"\""); return nullptr;
        }
    }

    Node FieldNode(int field, bool inAggregate)
    {
        const int group = m_scope.GroupOf(field);
        if (!m_scope.IsNumeric(field)) {
            Fail(L"项目 " + m_token.text + L" 不是数值, 不能参与计算");
            return nullptr;
        }
        auto node = std::make_unique<CFormulaNode>();
        node->field = field;
        node->group = group;
        if (group < 0 || group == m_group) {
            node->kind = NodeKind::Field;
        } else if (inAggregate) {
            node->kind = NodeKind::GroupField;
        } else {
            Fail(L"重复行的项目 " + m_token.text + L" 只能在 SUM、MAX 或 MIN 中使用");
            return nullptr;
        }
        m_deps.push_back(field);
        return node;
    }

    // Ln: the one numeric field of line n.
    Node LineNode(int line)
    {
        const std::vector<int>* fields = m_scope.FieldsOfLine(line);
        if (!fields) {
            Fail(L"没有第" + std::to_wstring(line) + L"行");
            return nullptr;
        }
        if (fields->size() != 1) {
            Fail(L"第" + std::to_wstring(line) + L"行没有或有多个数值项目, 请写项目编号");
            return nullptr;
        }
        return FieldNode(fields->front(), false);
    }

    bool LineRange(int from, CFormulaNode& call)
    {
        Next(); // the colon
        int to = 0;
        if (m_token.kind != Token::Name || !IsLineName(m_token.text, to) || to < from) {
            Fail(L"行范围应写作 L1:L5");
            return false;
        }
        for (int line = from; line <= to; ++line) {
            const std::vector<int>* fields = m_scope.FieldsOfLine(line);
            if (!fields) continue;
            for (int f : *fields) {
                Node node = FieldNode(f, true);
                if (!node) return false;
                call.args.push_back(std::move(node));
            }
        }
        Next();
        return true;
    }

    Node NameOrCall(int depth)
    {
        std::wstring name = m_token.text;
        size_t namePos = m_token.pos;
        Next();
        if (m_token.kind != Token::LParen) return Reference(name, false);
        const FunctionName* fn = nullptr;
        std::wstring upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
        for (const FunctionName& f : kFunctions)
            if (upper == f.name) fn = &f;
        if (!fn) {
            m_token.pos = namePos;
            Fail(L"没有函数 " + name);
            return nullptr;
        }
        if (!Deeper(depth + 1)) return nullptr;
        auto node = std::make_unique<CFormulaNode>();
        node->kind = NodeKind::Call;
        node->function = fn->function;
        node->args.reserve(static_cast<size_t>(std::min(fn->maxArgs, 4)));
        Next();
        int count = 0;
        for (;;) {
            if (!Argument(depth + 1, IsAggregate(fn->function), *node)) return nullptr;
            ++count;
            if (m_token.kind == Token::Comma) {
                Next();
                continue;
            }
            if (m_token.kind != Token::RParen) {
                Fail(L"缺少 \")\"");
                return nullptr;
            }
            Next();
            break;
        }
        if (count < fn->minArgs || count > fn->maxArgs) {
            m_token.pos = namePos;
            Fail(L"函数 " + name + L" 的参数个数不对");
            return nullptr;
        }
        if (fn->function == Function::Round) {
            const CFormulaNode& digits = *node->args[1];
            if (digits.kind != NodeKind::Number || digits.number.Scale() != 0 || digits.number.Mantissa() < 0 ||
                digits.number.Mantissa() > 10) {
                m_token.pos = namePos;
                Fail(L"ROUND 的位数应为 0 到 10 的整数");
                return nullptr;
            }
        }
        return node;
    }

    bool Argument(int depth, bool aggregate, CFormulaNode& call)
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
                    m_token = saved;
                    Fail(L"行范围应写作 L1:L5");
                    return false;
                }
                return LineRange(line, call);
            }
            if (bare) {
                Token after = m_token;
                m_token = saved;
                Node ref = Reference(saved.text, true);
                if (!ref) return false;
                m_token = after;
                call.args.push_back(std::move(ref));
                return true;
            }
            m_pos = save;
            m_token = saved;
        }
        Node arg = Expression(depth);
        if (!arg) return false;
        call.args.push_back(std::move(arg));
        return true;
    }

    Node Reference(const std::wstring& name, bool inAggregate)
    {
        int line = 0;
        int field = m_scope.FindField(name);
        if (field < 0 && IsLineName(name, line)) return LineNode(line);
        if (field < 0) {
            Fail(L"没有项目 " + name);
            return nullptr;
        }
        Token saved = m_token;
        m_token.text = name;
        Node node = FieldNode(field, inAggregate);
        if (node) m_token = saved;
        return node;
    }

    const std::wstring& m_text;
    const IFormulaScope& m_scope;
    int m_group;
    size_t m_pos = 0;
    Token m_token;
    std::wstring m_error;
    std::vector<int> m_deps;
};

CDecimal Truth(bool b) { return CDecimal::FromInt(b ? 1 : 0); }

class Evaluator {
public:
    Evaluator(const IFormulaValues& values, int row) : m_values(values), m_row(row) {}

    bool Eval(const CFormulaNode& n, CDecimal& out)
    {
        switch (n.kind) {
        case NodeKind::Number: out = n.number; return true;
        case NodeKind::Field: out = m_values.Value(n.field, n.group < 0 ? 0 : m_row); return true;
        case NodeKind::GroupField: return Fail(L"重复行的项目只能求和");
        case NodeKind::Negate: return Eval(*n.args[0], out) && (out.Negate(out) || Overflow());
        case NodeKind::Sum: return Chain(n, out);
        case NodeKind::Product: return Chain(n, out);
        case NodeKind::Compare: return Compare(n, out);
        case NodeKind::Call: return Call(n, out);
        }
        return false;
    }

    std::wstring m_error;

private:
    bool Fail(const std::wstring& what)
    {
        if (m_error.empty()) m_error = what;
        return false;
    }
    bool Overflow() { return Fail(L"计算结果超出范围"); }

    bool Chain(const CFormulaNode& n, CDecimal& out)
    {
        if (!Eval(*n.args[0], out)) return false;
        for (size_t i = 1; i < n.args.size(); ++i) {
            CDecimal v;
            if (!Eval(*n.args[i], v)) return false;
            bool ok = false;
            switch (n.ops[i - 1]) {
            case L'+': ok = out.Add(v, out); break;
            case L'-': ok = out.Subtract(v, out); break;
            case L'*': ok = out.Multiply(v, out); break;
            default:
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
        if (!Eval(*n.args[0], a) || !Eval(*n.args[1], b)) return false;
        int c = a.Compare(b);
        const std::wstring& op = n.compare;
        bool r = op == L"=" ? c == 0 : op == L"<>" ? c != 0 : op == L"<" ? c < 0 : op == L"<=" ? c <= 0 : op == L">" ? c > 0 : c >= 0;
        out = Truth(r);
        return true;
    }

    // Every value an aggregate argument stands for.
    bool Values(const CFormulaNode& arg, std::vector<CDecimal>& values)
    {
        if (arg.kind == NodeKind::GroupField) {
            const int rows = m_values.RowCount(arg.group);
            for (int r = 0; r < rows; ++r) values.push_back(m_values.Value(arg.field, r));
            return true;
        }
        CDecimal v;
        if (!Eval(arg, v)) return false;
        values.push_back(v);
        return true;
    }

    bool Call(const CFormulaNode& n, CDecimal& out)
    {
        switch (n.function) {
        case Function::Sum:
        case Function::Max:
        case Function::Min: {
            std::vector<CDecimal> values;
            for (const auto& a : n.args)
                if (!Values(*a, values)) return false;
            out = CDecimal();
            if (values.empty()) return true;
            out = values[0];
            for (size_t i = 1; i < values.size(); ++i) {
                if (n.function == Function::Sum) {
                    if (!out.Add(values[i], out)) return Overflow();
                } else if ((values[i].Compare(out) > 0) == (n.function == Function::Max) && values[i].Compare(out) != 0) {
                    out = values[i];
                }
            }
            return true;
        }
        case Function::Round: {
            CDecimal v;
            if (!Eval(*n.args[0], v)) return false;
            return v.Round(static_cast<int>(n.args[1]->number.Mantissa()), out) || Overflow();
        }
        case Function::If: {
            CDecimal c;
            if (!Eval(*n.args[0], c)) return false;
            return Eval(*n.args[c.IsZero() ? 2 : 1], out);
        }
        case Function::And:
        case Function::Or: {
            const bool isAnd = n.function == Function::And;
            for (const auto& a : n.args) {
                CDecimal v;
                if (!Eval(*a, v)) return false;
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
            if (!Eval(*n.args[0], v)) return false;
            out = Truth(v.IsZero());
            return true;
        }
        case Function::Abs: {
            if (!Eval(*n.args[0], out)) return false;
            return !out.IsNegative() || out.Negate(out) || Overflow();
        }
        }
        return false;
    }

    const IFormulaValues& m_values;
    int m_row;
};

} // namespace

CFormula::CFormula() = default;
CFormula::~CFormula() = default;
CFormula::CFormula(CFormula&&) noexcept = default;
CFormula& CFormula::operator=(CFormula&&) noexcept = default;

bool CFormula::Compile(const std::wstring& text, const IFormulaScope& scope, int group, std::wstring& error)
{
    m_root.reset();
    m_dependencies.clear();
    if (text.size() > kMaxLength) {
        error = L"公式过长 (最多 " + std::to_wstring(kMaxLength) + L" 个字符)";
        return false;
    }
    Parser parser(text, scope, group);
    m_root = parser.Parse(error, m_dependencies);
    return static_cast<bool>(m_root);
}

bool CFormula::Evaluate(const IFormulaValues& values, int row, CDecimal& out, std::wstring& error) const
{
    if (!m_root) {
        error = L"公式未编译";
        return false;
    }
    Evaluator evaluator(values, row);
    if (evaluator.Eval(*m_root, out)) return true;
    error = evaluator.m_error;
    return false;
}

} // namespace FormEngine
