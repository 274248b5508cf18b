/*
 * Evaluates arithmetic expressions given as text, and holds small helpers for angles, rounding,
 * scaling and index checks. Setting an expression cleans its text and parses it at once into items
 * that alternate between operand and operator; a bracket or a function parameter becomes a
 * calculator of its own, linked to the one that holds it. Calculating then folds the items by
 * operator priority, asking nested calculators for their values on the way. Names of keywords and
 * functions are looked up from the asking calculator outwards through its owners. Failures in
 * parsing or calculating are raised as exceptions, never returned as codes.
 */
#include "trvMath.h"

#include "trvGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace trv {

namespace {

const QChar Blank = QLatin1Char(' ');

QString CalcErrorMessage(TCalcError Err)
{
    switch (Err) {
    case ceSyntax:
        return QStringLiteral("Syntax error");
    case ceOperator:
        return QStringLiteral("Operator not supported");
    case ceKeyword:
        return QStringLiteral("Keyword is not recognised");
    case ceBracket:
        return QStringLiteral("A bracket set has not been closed");
    case ceParam:
        return QStringLiteral("There is a problem with one (or more) function parameters");
    case ceFunction:
        return QStringLiteral("A specified function is not supported or registered");
    case ceDivideByZero:
        return QStringLiteral("Attempt to divide by zero");
    }
    return QStringLiteral("Unknown error");
}

// Only an unsupported operator and an unknown keyword have a text that names the culprit; the
// other errors drop Param and use the plain text.
QString CalcErrorMessage(TCalcError Err, const QString& Param)
{
    switch (Err) {
    case ceOperator:
        return QStringLiteral("Operator \"%1\" not supported").arg(Param);
    case ceKeyword:
        return QStringLiteral("Keyword \"%1\" is not recognised").arg(Param);
    default:
        return CalcErrorMessage(Err);
    }
}

// The process number format, in extended precision; errors as StrToFloat's.
long double StrToExtended(const QString& S)
{
    long double Value = 0;
    if (!TryStrToFloat(S, Value)) {
        StrToFloat(S); // raises the conversion error with its usual text
        // Reached only when StrToFloat accepts a text that TryStrToFloat refused; without it such
        // a text would pass as a number.
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
    }
    return Value;
}

// Strips the space character only, not tabs. For a text of nothing but blanks First ends one past
// Last, so the length asked for is 0 and the result is empty.
QString TrimBlanks(const QString& S)
{
    qsizetype First = 0;
    qsizetype Last = S.size() - 1;
    while (First <= Last && S[First] == Blank)
        ++First;
    while (Last >= First && S[Last] == Blank)
        --Last;
    return S.mid(First, Last - First + 1);
}

bool IsDigitOrLetter(QChar C)
{
    return (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C.isLetter();
}

// Nothing is cached: each call calculates the parameter's expression anew, and an Index out of
// range throws ceParam.
long double ParamValue(TFunctionParams& Params, int32_t Index)
{
    return Params[Index].Calculate();
}

long double SumOf(TFunctionParams& Params)
{
    long double Sum = 0;
    for (int32_t i = 0; i < Params.Count(); ++i)
        Sum += ParamValue(Params, i);
    return Sum;
}

// Starts from the first parameter, so at least one is needed; min and max are registered with a
// minimum of two. As comparisons with NaN are false, a NaN in first place stays the result and a
// later one is passed over.
long double Extreme(TFunctionParams& Params, bool Largest)
{
    long double Result = ParamValue(Params, 0);
    for (int32_t i = 1; i < Params.Count(); ++i) {
        const long double V = ParamValue(Params, i);
        if (Largest ? V > Result : V < Result)
            Result = V;
    }
    return Result;
}

// The middle value of the sorted parameters, each narrowed to float first. Five values give the
// one at offset 2; four give the mean of those at offsets 1 and 2.
long double Median(TFunctionParams& Params)
{
    const int32_t N = Params.Count();
    TFloatArray Values(N);
    for (int32_t i = 0; i < N; ++i)
        Values.WriteFloat(Values.Base() + i, static_cast<float>(ParamValue(Params, i)));
    Values.Sort();
    if (N % 2 == 1)
        return Values.GetFloat(Values.Base() + (N - 1) / 2);
    // The sum is taken in long double, so two large floats cannot overflow before they are halved.
    return (static_cast<long double>(Values.GetFloat(Values.Base() + N / 2 - 1)) +
            Values.GetFloat(Values.Base() + N / 2)) /
           2;
}

// The standard deviation with N - 1 as divisor: 1, 2, 3 have the mean 2 and squares that sum to 2,
// so the result is sqrt(2 / 2) = 1. StDev is registered with a minimum of two parameters, which
// keeps the divisor above 0. Each parameter is calculated twice, once for the mean and once for
// its distance from it.
long double SampleStDev(TFunctionParams& Params)
{
    const int32_t N = Params.Count();
    const long double Mean = SumOf(Params) / N;
    long double SumSq = 0;
    for (int32_t i = 0; i < N; ++i) {
        const long double D = ParamValue(Params, i) - Mean;
        SumSq += D * D;
    }
    return std::sqrt(SumSq / (N - 1));
}

} // namespace

// ---------------------------------------------------------------------------

ECalcException::ECalcException(TCalcError Err) : Exception(CalcErrorMessage(Err)), FErr(Err) {}

ECalcException::ECalcException(TCalcError Err, const QString& Param)
    : Exception(CalcErrorMessage(Err, Param)), FErr(Err)
{}

TNum::TNum(TCalc* Calc, const QString& S) : TBaseNum(Calc), FNum(0)
{
    // A leading "n" is another way to write a negative number, one that CleanUp does not take for
    // an operator: "3 - n5" is 3 - (-5) = 8. A lone "n" is left as it is and fails the conversion.
    QString Text = S;
    if (Text.size() > 1 && Text[0] == QLatin1Char('n'))
        Text[0] = QLatin1Char('-');
    FNum = StrToExtended(Text);
}

// The text between the brackets is parsed here, so its errors surface while the outer expression
// is being set, not when it is calculated.
TBrackets::TBrackets(TCalc* Calc, const QString& S)
    : TBaseNum(Calc), FNewCalc(std::make_unique<TCalc>(Calc, S))
{}

TBrackets::~TBrackets() = default;

long double TBrackets::Get_Number()
{
    return FNewCalc->Calculate();
}

long double TKeywordNum::Get_Number()
{
    // Looked up at every evaluation, not while parsing: an expression may be set before its
    // keywords are registered, and an unknown one throws only when its value is asked for.
    TKeyword* Keyword = FCalc ? FCalc->FindKeyword(FKeyword) : nullptr;
    if (!Keyword)
        throw ECalcException(ceKeyword, FKeyword);
    return Keyword->Number();
}

// Unlike a keyword, the function is looked up right here, so it must be registered on this
// calculator or one of its owners before the expression that calls it is set.
TFunctionNum::TFunctionNum(TCalc* Calc, const QString& FunctionName, const QString& Exp)
    : TBaseNum(Calc), FFunction(Calc ? Calc->FindFunction(FunctionName) : nullptr), FExp(Exp)
{
    if (!FFunction)
        throw ECalcException(ceFunction);

    // Split at blanks and commas outside brackets.
    const QString Text = Trim(Exp);
    QStringList Pieces;
    if (!Text.isEmpty()) {
        QString Piece;
        int32_t Depth = 0;
        // Depth keeps separators inside brackets from splitting: "(1 + 2),3" gives the two pieces
        // "(1 + 2)" and "3". Empty text gives no pieces at all, which is how a call without
        // parameters is told from one with an empty parameter.
        for (QChar C : Text) {
            if (C == QLatin1Char('('))
                ++Depth;
            else if (C == QLatin1Char(')'))
                --Depth;
            if (Depth == 0 && (C == Blank || C == QLatin1Char(','))) {
                Pieces.append(Piece);
                Piece.clear();
            } else
                Piece += C;
        }
        Pieces.append(Piece);
    }
    for (const QString& Piece : Pieces) {
        const QString P = Trim(Piece);
        // Two separators side by side, as in "1,,2", leave an empty piece between them, which is
        // refused.
        if (P.isEmpty())
            throw ECalcException(ceSyntax);
        FParams.push_back(std::make_unique<TCalc>(Calc, P));
    }
    // A limit of -1 means none. Checking here reports a wrong number of parameters when the
    // expression is set.
    const auto N = static_cast<int32_t>(FParams.size());
    if ((FFunction->MinParams() != -1 && N < FFunction->MinParams()) ||
        (FFunction->MaxParams() != -1 && N > FFunction->MaxParams()))
        throw ECalcException(ceParam);
}

TFunctionNum::~TFunctionNum() = default;

long double TFunctionNum::Get_Number()
{
    return FFunction->Execute(FParams);
}

TOperator::TOperator(TCalc* Calc, const QString& S) : TCalcObj(Calc), FStr(S)
{
    static const QStringList Operators = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                          QStringLiteral("/"), QStringLiteral("^")};
    // Whatever token stands where an operator is due ends up here, so this is also where a missing
    // operator is noticed: "2 3" fails on "3".
    if (!Operators.contains(S))
        throw ECalcException(ceOperator, S);
}

long double TOperator::Execute(long double A, long double B) const
{
    switch (FStr[0].toLatin1()) {
    case '+':
        return A + B;
    case '-':
        return A - B;
    case '*':
        return A * B;
    case '/':
        // Raised as an error because the floating-point division would quietly give an infinity or
        // a NaN.
        if (B == 0)
            throw ECalcException(ceDivideByZero);
        return A / B;
    // The constructor admits five operators only, so what is left is "^".
    default:
        return std::pow(A, B);
    }
}

long double TKeyword::Number()
{
    // A keyword registered without an event counts as 0.
    return FEvent ? FEvent(FCalc, FKeyword, FParam) : 0;
}

long double TFunction::Execute(const TCalcList& Params)
{
    // Repeats the check made while parsing, as the list may come from any caller. Null entries are
    // refused next, because TFunctionParams hands out references to the entries without looking at
    // them.
    const auto N = static_cast<int32_t>(Params.size());
    if ((FMinParams != -1 && N < FMinParams) || (FMaxParams != -1 && N > FMaxParams))
        throw ECalcException(ceParam);
    for (const auto& P : Params)
        if (!P)
            throw ECalcException(ceParam);
    if (!FEvent)
        throw ECalcException(ceFunction);
    // The event gets the parameters as calculators, not as values: each is calculated when the
    // event asks for it.
    TFunctionParams ParamList(Params);
    return FEvent(this, ParamList);
}

TCalc& TFunctionParams::operator[](int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw ECalcException(ceParam);
    return *FList[Index];
}

// ---------------------------------------------------------------------------

TCalc::TCalc() : TCalcObj(nullptr)
{
    RegisterBuiltIns();
}

TCalc::TCalc(const QString& S) : TCalc()
{
    SetExp(S);
}

TCalc::TCalc(TCalc* Owner, const QString& S) : TCalcObj(Owner), FDepth(Owner ? Owner->FDepth + 1 : 0)
{
    // Each level of brackets or parameters is parsed inside the constructor of the level above, so
    // nesting uses up the stack; the limit turns overly deep text into a syntax error. The
    // outermost calculator has depth 0.
    if (FDepth > MaxNesting)
        throw ECalcException(ceSyntax);
    // The built-in functions are found through the owner, which holds them:
    // a call with very many parameters must not carry a function table each.
    if (!Owner)
        RegisterBuiltIns();
    SetExp(S);
}

TCalc::~TCalc() = default;

// The two numbers are the fewest and the most parameters allowed, -1 for no limit. Names are
// compared with case, so "StDev" is found and "stdev" is not.
void TCalc::RegisterBuiltIns()
{
    RegisterFunction(QStringLiteral("sum"), 2, -1, [](TFunction*, TFunctionParams& P) { return SumOf(P); });
    RegisterFunction(QStringLiteral("min"), 2, -1,
                     [](TFunction*, TFunctionParams& P) { return Extreme(P, false); });
    RegisterFunction(QStringLiteral("max"), 2, -1,
                     [](TFunction*, TFunctionParams& P) { return Extreme(P, true); });
    RegisterFunction(QStringLiteral("avg"), 2, -1,
                     [](TFunction*, TFunctionParams& P) { return SumOf(P) / P.Count(); });
    RegisterFunction(QStringLiteral("median"), 3, -1,
                     [](TFunction*, TFunctionParams& P) { return Median(P); });
    RegisterFunction(QStringLiteral("StDev"), 2, -1,
                     [](TFunction*, TFunctionParams& P) { return SampleStDev(P); });
    // A negative parameter gives NaN, not an exception.
    RegisterFunction(QStringLiteral("sqrt"), 1, 1,
                     [](TFunction*, TFunctionParams& P) { return std::sqrt(ParamValue(P, 0)); });
}

void TCalc::SetExp(const QString& Value)
{
    // Stays false until Parse has returned. When Parse throws, the items read so far remain in
    // FItems, and this flag is what makes Calculate refuse them.
    FParsed = false;
    FItems.clear();
    FExp = CleanUp(Value);
    Parse();
    FParsed = true;
}

// Brings the text into the form Parse relies on, where blanks separate numbers, keywords and
// operators. The order of the steps matters: step 4 looks for the blank that step 3 puts after a
// minus. "2*-3" becomes "2 * - 3" in step 3 and "2 * -3" in step 4.
QString TCalc::CleanUp(const QString& S)
{
    // 1. Trim, and one blank for every run of blanks.
    QString Text;
    for (QChar C : TrimBlanks(S))
        if (C != Blank || Text.isEmpty() || Text.back() != Blank)
            Text += C;

    // 2. No blank just inside a bracket.
    QString Step;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == Blank && ((i > 0 && Text[i - 1] == QLatin1Char('(')) ||
                                 (i + 1 < Text.size() && Text[i + 1] == QLatin1Char(')'))))
            continue;
        Step += Text[i];
    }
    Text = Step;

    // 3. A blank on both sides of every operator.
    for (QChar Op : QStringLiteral("+-*/^")) {
        Step.clear();
        for (qsizetype i = 0; i < Text.size(); ++i) {
            if (Text[i] != Op) {
                Step += Text[i];
                continue;
            }
            // With i > 0 at least one character has been copied, so Step.back() is valid. A blank
            // already there is not doubled.
            if (i > 0 && Step.back() != Blank)
                Step += Blank;
            Step += Op;
            if (i + 1 < Text.size() && Text[i + 1] != Blank)
                Step += Blank;
        }
        Text = Step;
    }

    // 4. A minus that is a sign sticks to what follows it.
    Step.clear();
    // Starts as the null character, which stands for nothing read yet, so a minus at the very
    // start counts as a sign: "- 5" becomes "-5".
    QChar LastNonBlank;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar C = Text[i];
        Step += C;
        // In "3 - 2" the last character before the minus is a digit, so the blank stays and the
        // minus is an operator; in "3 * - 2" it is "*", so the blank goes and "-2" is read as one
        // number.
        if (C == QLatin1Char('-') && i + 1 < Text.size() && Text[i + 1] == Blank &&
            !(LastNonBlank.unicode() != 0 && IsDigitOrLetter(LastNonBlank)))
            ++i; // the blank after the sign goes
        if (C != Blank)
            LastNonBlank = C;
    }
    return Step;
}

namespace {

// The index of the ")" that closes a bracket opened just before From, nested
// brackets counted; -1 when the text ends first.
qsizetype MatchingBracket(const QString& S, qsizetype From)
{
    // The opening bracket lies before From and is counted already, so the first unmatched ")"
    // brings the depth to 0.
    int32_t Depth = 1;
    for (qsizetype j = From; j < S.size(); ++j) {
        if (S[j] == QLatin1Char('('))
            ++Depth;
        else if (S[j] == QLatin1Char(')') && --Depth == 0)
            return j;
    }
    return -1;
}

} // namespace

// Reads the cleaned text from left to right, with OperandExpected switching after every item so
// that FItems holds operands at even and operators at odd positions. Calculate casts the items by
// position, so anything added here must keep that order. A text that ends on an operator is
// accepted here and refused by Calculate.
void TCalc::Parse()
{
    const QString& S = FExp;
    const qsizetype N = S.size();
    if (N == 0)
        throw ECalcException(ceSyntax);

    QString Token;
    bool OperandExpected = true;
    qsizetype i = 0;
    while (i < N) {
        const QChar C = S[i];
        if (C != Blank)
            Token += C;

        // A function call is "@", a name and its parameters in brackets, as in "@sum(1,2)". It is
        // recognised from its first character, because a call may hold blanks that would otherwise
        // end the token.
        if (OperandExpected && Token == QLatin1String("@")) {
            if (i == N - 1)
                throw ECalcException(ceSyntax);
            const qsizetype Open = S.indexOf(QLatin1Char('('), i + 1);
            const qsizetype FirstClose = S.indexOf(QLatin1Char(')'), i + 1);
            // The name must be followed by "(" before any ")", and something must follow that "(".
            if (Open < 0 || Open == N - 1 || (FirstClose >= 0 && FirstClose < Open))
                throw ECalcException(ceSyntax);
            const QString Name = Trim(S.mid(i + 1, Open - i - 1));
            const qsizetype Close = MatchingBracket(S, Open + 1);
            if (Close < 0)
                throw ECalcException(ceSyntax);
            FItems.push_back(std::make_unique<TFunctionNum>(this, Name, S.mid(Open + 1, Close - Open - 1)));
            i = Close + 2; // past the closing bracket and the character after it
            Token.clear();
            OperandExpected = false;
            continue;
        }

        if (OperandExpected && Token == QLatin1String("(")) {
            qsizetype Close = MatchingBracket(S, i + 1);
            // Unbalanced brackets still close at a ")" that ends the text.
            if (Close < 0 && i + 1 < N && S[N - 1] == QLatin1Char(')'))
                Close = N - 1;
            if (Close < 0)
                throw ECalcException(ceBracket);
            FItems.push_back(std::make_unique<TBrackets>(this, S.mid(i + 1, Close - i - 1)));
            // In "(1 + 2) * 3" the bracket closes at index 6 and a blank follows at 7, so reading
            // goes on at 8, the "*".
            i = Close + 2;
            Token.clear();
            OperandExpected = false;
            continue;
        }

        // A blank or the last character ends a token. Without the second condition the last number
        // or keyword of the text would be lost.
        if ((C == Blank || i == N - 1) && !Token.isEmpty()) {
            if (!OperandExpected)
                FItems.push_back(std::make_unique<TOperator>(this, Token));
            else if (Token[0] == QLatin1Char('$'))
                FItems.push_back(std::make_unique<TKeywordNum>(this, Token.mid(1)));
            else
                FItems.push_back(std::make_unique<TNum>(this, Token));
            OperandExpected = !OperandExpected;
            Token.clear();
        }
        ++i;
    }
}

// Works on a copy of the item list, so the expression can be calculated again, for instance after
// a keyword's value has changed. "2 + 3 * 4 ^ 2" becomes 2 + 3 * 16, then 2 + 48, then 50.
// Operators of one pass are taken from left to right, powers too: "2 ^ 3 ^ 2" is 8 ^ 2 = 64. A
// sign belongs to its number, so "-2 ^ 2" is 4.
long double TCalc::Calculate()
{
    // Operands at even positions, operators at odd ones; an expression that
    // ends with an operator (or whose parse failed) has nothing to calculate.
    if (!FParsed || FItems.empty() || FItems.size() % 2 == 0)
        throw ECalcException(ceSyntax);

    // Either an item still to be evaluated or, with HasValue set, the result of a fold, which has
    // no item. Obj is borrowed from FItems, so the items must not change during the calculation.
    struct TSlot
    {
        TCalcObj* Obj;
        bool HasValue;
        long double Value;
    };
    std::vector<TSlot> Work;
    Work.reserve(FItems.size());
    for (const auto& Item : FItems)
        Work.push_back({Item.get(), false, 0});

    // The cast is unchecked and valid only for slots at even positions, which hold operands.
    auto ValueOf = [](TSlot& Slot) -> long double {
        if (Slot.HasValue)
            return Slot.Value;
        return static_cast<TBaseNum*>(Slot.Obj)->Number();
    };

    // Each pass folds its operators into the value on their left, copying the
    // rest, so a long expression costs time in proportion to its length.
    static const char* const Passes[] = {"^", "*/", "+-"};
    for (const char* Pass : Passes) {
        std::vector<TSlot> Folded;
        Folded.reserve(Work.size());
        Folded.push_back(Work[0]);
        for (size_t i = 1; i + 1 < Work.size(); i += 2) {
            const auto* Op = static_cast<const TOperator*>(Work[i].Obj);
            // An operator of another pass is copied along with its right operand, which then
            // becomes the left operand of the operator after it.
            if (!std::strchr(Pass, Op->Str()[0].toLatin1())) {
                Folded.push_back(Work[i]);
                Folded.push_back(Work[i + 1]);
                continue;
            }
            const long double A = ValueOf(Folded.back());
            const long double B = ValueOf(Work[i + 1]);
            // The result replaces the left operand and the right one is not copied, so each
            // operand is evaluated just once per calculation.
            Folded.back() = {nullptr, true, Op->Execute(A, B)};
        }
        Work = std::move(Folded);
    }
    // Each of the five operators belongs to one of the passes, so a single slot is left. An
    // expression of one operand reaches this point unevaluated.
    return ValueOf(Work[0]);
}

void TCalc::RegisterKeyword(const QString& Keyword, TKeywordEvent Event)
{
    RegisterKeyword(Keyword, nullptr, std::move(Event));
}

// Adds the keyword without looking for one of the same name. FindKeyword returns the first match,
// so of two with one name on the same calculator the earlier one counts.
void TCalc::RegisterKeyword(const QString& Keyword, void* Param, TKeywordEvent Event)
{
    FKeywords.push_back(std::make_unique<TKeyword>(this, Keyword, Param, std::move(Event)));
}

// Adds without replacing, as for keywords: a "sum" registered later on an outermost calculator
// stays hidden behind the built-in one.
void TCalc::RegisterFunction(const QString& Name, int32_t MinParams, int32_t MaxParams, TFunctionEvent Event)
{
    FFunctions.push_back(std::make_unique<TFunction>(Name, MinParams, MaxParams, std::move(Event)));
}

// The nearest calculator wins: a keyword registered on a nested one hides its owner's of the same
// name. Null when no level has it.
TKeyword* TCalc::FindKeyword(const QString& Keyword) const
{
    for (const TCalc* C = this; C; C = C->FCalc)
        for (const auto& K : C->FKeywords)
            if (K->Keyword() == Keyword)
                return K.get();
    return nullptr;
}

TFunction* TCalc::FindFunction(const QString& Name) const
{
    for (const TCalc* C = this; C; C = C->FCalc)
        for (const auto& F : C->FFunctions)
            if (F->Name() == Name)
                return F.get();
    return nullptr;
}

// Adds to List without clearing it, so entries already there count as duplicates when those are
// not allowed. It covers this expression with all nested in it, then the expressions around it,
// and ends early when a walk returns false.
void TCalc::GetKeywordsUsed(std::vector<TKeyword*>& List, bool AllowNullParam, bool AllowDuplicates) const
{
    if (!WalkKeywords(List, AllowNullParam, AllowDuplicates, nullptr))
        return;
    // Then the owners' items, without walking back into the calculator we came from.
    const TCalc* From = this;
    // From trails one level behind Owner: it is the child whose keywords are already in the list,
    // and walking it again would add them twice.
    for (const TCalc* Owner = FCalc; Owner; From = Owner, Owner = Owner->FCalc)
        if (!Owner->WalkKeywords(List, AllowNullParam, AllowDuplicates, From))
            return;
}

// Goes through the items in order and into nested calculators. It returns false at the first
// keyword of its own items that has no Param or is listed already, where the flags forbid that;
// those found before it stay in List. Skip, when not null, is a direct child to leave out.
bool TCalc::WalkKeywords(std::vector<TKeyword*>& List, bool AllowNullParam, bool AllowDuplicates,
                         const TCalc* Skip) const
{
    for (const auto& Item : FItems) {
        if (const auto* KeywordNum = dynamic_cast<const TKeywordNum*>(Item.get())) {
            TKeyword* Keyword = FindKeyword(KeywordNum->Keyword());
            // A keyword that no level knows throws, with List holding what was found up to then.
            if (!Keyword)
                throw ECalcException(ceKeyword);
            if ((!AllowNullParam && !Keyword->Param()) ||
                (!AllowDuplicates && std::find(List.begin(), List.end(), Keyword) != List.end()))
                return false;
            List.push_back(Keyword);
        } else if (const auto* Function = dynamic_cast<const TFunctionNum*>(Item.get())) {
            for (const auto& Param : Function->Params())
                if (Param.get() != Skip)
                    Param->WalkKeywords(List, AllowNullParam, AllowDuplicates, nullptr);
        } else if (const auto* Brackets = dynamic_cast<const TBrackets*>(Item.get())) {
            if (Brackets->NewCalc() != Skip)
                Brackets->NewCalc()->WalkKeywords(List, AllowNullParam, AllowDuplicates, nullptr);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

EIndexOutOfRange::EIndexOutOfRange() : Exception(QStringLiteral("Index out of range")) {}

EIndexOutOfRange::EIndexOutOfRange(int32_t Index)
    : Exception(QStringLiteral("Index (%1) out of range").arg(Index)), fiIndex(Index), fbSpec(true)
{}

// The message names the index only; the bounds are kept in the fields for whoever catches the
// exception.
EIndexOutOfRange::EIndexOutOfRange(int32_t Index, int32_t Low, int32_t High) : EIndexOutOfRange(Index)
{
    fiLow = Low;
    fiHigh = High;
}

namespace {

// Degrees from "41DEG 30MIN 36SEC S"-like text; a last NegativeEnd makes the
// value negative and a last PositiveEnd is dropped (for "N" only when it is
// not the N of MIN).
float AngleValue(const QString& Text, QChar NegativeEnd, QChar PositiveEnd, bool KeepMinN)
{
    try {
        if (Text.isEmpty())
            throw Exception(QStringLiteral("String is empty"));
        QString S = Text;
        S.remove(QLatin1Char(','));
        S.remove(QLatin1Char(';'));
        S = UpperCase(S);

        bool Negative = false;
        // The end letter must go before the parts are cut out: in "41.5S" all that remains is
        // converted as the degrees.
        if (!S.isEmpty() && S.back() == NegativeEnd) {
            S.chop(1);
            Negative = true;
        } else if (!S.isEmpty() && S.back() == PositiveEnd &&
                   (!KeepMinN || (S.size() > 1 && S[S.size() - 2] != QLatin1Char('I'))))
            S.chop(1);

        QString Degrees = S;
        QString Minutes = QStringLiteral("0");
        QString Seconds = QStringLiteral("0");
        // The text after the first From up to the next To (to the end when none).
        auto Between = [&S](QChar From, QChar To) {
            const qsizetype Start = S.indexOf(From) + 1;
            const qsizetype End = S.indexOf(To, Start);
            return End < 0 ? S.mid(Start) : S.mid(Start, End - Start);
        };
        if (S.contains(QLatin1String("DEG")))
            Degrees = S.left(S.indexOf(QLatin1Char('D')));
        if (S.contains(QLatin1String("MIN")))
            Minutes = Between(QLatin1Char('G'), QLatin1Char('M'));
        if (S.contains(QLatin1String("SEC")))
            Seconds = Between(QLatin1Char('N'), QLatin1Char('S'));

        long double Value =
            StrToExtended(Degrees) + StrToExtended(Minutes) / 60 + StrToExtended(Seconds) / 3600;
        if (Negative)
            Value = -Value;
        return static_cast<float>(Value);
    } catch (const Exception& E) {
        // Every failure, a number that does not convert included, leaves as a plain Exception with
        // this prefix, so callers cannot tell the causes apart by type.
        throw Exception(QStringLiteral("Problem parsing the string: ") + E.Message());
    }
}

} // namespace

float GetLatitudeValue(const QString& S)
{
    return AngleValue(S, QLatin1Char('S'), QLatin1Char('N'), true);
}

float GetLongitudeValue(const QString& S)
{
    // None of DEG, MIN and SEC ends in "E" or "W", so the last letter needs no check against a
    // unit word.
    return AngleValue(S, QLatin1Char('W'), QLatin1Char('E'), false);
}

float LongitudeVal(float Longitude)
{
    // Adds one turn at most: -170 becomes 190, but -400 becomes -40.
    return Longitude < 0 ? Longitude + 360 : Longitude;
}

double RoundTo(double Value, int32_t Digits)
{
    // The factor wraps like the 32-bit integer it is beyond 9 digits.
    uint32_t Factor = 1;
    // With Digits of 0 or less the loop does not run, the factor stays 1 and the value is rounded
    // to a whole number.
    for (int32_t i = 0; i < Digits; ++i)
        Factor *= 10;
    const auto SignedFactor = static_cast<int32_t>(Factor);
    // The product keeps extended (80-bit) precision up to the rounding: 2.675
    // is held as 2.67499999..., its 80-bit product with 100 stays below 267.5,
    // and RoundTo(2.675, 2) gives the documented 2.67. Rounded to 64 bits the
    // product would be exactly 267.5, which goes to the even 268.
    const long double Scaled = static_cast<long double>(Value) * SignedFactor;
    // In the default rounding mode nearbyint takes ties to the even neighbour: 0.125 to 2 digits
    // is 12.5, then 12, so 0.12.
    return static_cast<double>(std::nearbyint(Scaled) / SignedFactor);
}

void RealSwap(float& A, float& B)
{
    std::swap(A, B);
}

void IntSwap(int32_t& A, int32_t& B)
{
    std::swap(A, B);
}

namespace {

// Scales Side by NewOther / Other: a side of 600 with the other going from 800 to 400 becomes 300.
// The result is 0 when Other is 0, as there is no ratio to keep.
int32_t ScaledSide(int32_t Side, int32_t NewOther, int32_t Other)
{
    if (Other == 0)
        return 0;
    const float Ratio = static_cast<float>(NewOther) / static_cast<float>(Other);
    const double Scaled = std::nearbyint(static_cast<double>(Side) * Ratio);
    // Converting a double outside the range of int32_t is undefined, so such results become 0
    // before the cast.
    if (!std::isfinite(Scaled) || Scaled > INT32_MAX || Scaled < INT32_MIN)
        return 0;
    return static_cast<int32_t>(Scaled);
}

} // namespace

void RatioScaleByWidth(int32_t SrcWidth, int32_t SrcHeight, int32_t NewWidth, int32_t& NewHeight)
{
    NewHeight = ScaledSide(SrcHeight, NewWidth, SrcWidth);
}

void RatioScaleByHeight(int32_t SrcWidth, int32_t SrcHeight, int32_t& NewWidth, int32_t NewHeight)
{
    NewWidth = ScaledSide(SrcWidth, NewHeight, SrcHeight);
}

// Both bounds lie outside the accepted range: with Low = -1 and High = 10 the indexes 0 to 9 pass.
// Detailed chooses whether the exception carries the index and the bounds.
void CheckIndex(int32_t Index, int32_t Low, int32_t High, bool Detailed)
{
    if (Low < Index && Index < High)
        return;
    if (Detailed)
        throw EIndexOutOfRange(Index, Low, High);
    throw EIndexOutOfRange();
}

// The last character has the weight 1, so "101" is 4 + 1 = 5. Characters other than "1" count as 0
// but still take up a place, and those more than 32 places from the end are ignored. The sum is
// unsigned so that the top bit can be set without overflow: 32 ones give -1.
int32_t BinToInt(const QString& S)
{
    uint32_t Result = 0;
    const qsizetype N = S.size();
    for (qsizetype i = 0; i < N; ++i) {
        const qsizetype Power = N - 1 - i;
        if (S[i] == QLatin1Char('1') && Power < 32)
            Result += uint32_t(1) << Power;
    }
    return static_cast<int32_t>(Result);
}

} // namespace trv
