#pragma once

// A calculator for arithmetic text expressions (parsed once, calculated as
// often as wanted) and numeric odds and ends: latitude/longitude text,
// rounding to decimals, aspect-ratio scaling, index checks.

#include "trvSysUtils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trv {

class TCalc;
class TFunction;
class TFunctionParams;

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TCalcError : int32_t
{
    ceSyntax,
    ceOperator,
    ceKeyword,
    ceBracket,
    ceParam,
    ceFunction,
    ceDivideByZero
};

class ECalcException : public Exception
{
public:
    explicit ECalcException(TCalcError Err);
    ECalcException(TCalcError Err, const QString& Param);
    TCalcError Err() const { return FErr; }

private:
    TCalcError FErr;
};

using TKeywordEvent = std::function<long double(TCalc* Calc, const QString& Keyword, void* Param)>;
using TFunctionEvent = std::function<long double(TFunction* Func, TFunctionParams& ParamList)>;

// The parameters of one function call, each a calculator of its own.
using TCalcList = std::vector<std::unique_ptr<TCalc>>;

class TCalcObj
{
public:
    explicit TCalcObj(TCalc* Calc) : FCalc(Calc) {}
    virtual ~TCalcObj() = default;
    TCalcObj(const TCalcObj&) = delete;
    TCalcObj& operator=(const TCalcObj&) = delete;

    // The calculator this object belongs to (nullptr for a top-level one).
    TCalc* Calc() const { return FCalc; }

protected:
    TCalc* FCalc;
};

// An operand.
class TBaseNum : public TCalcObj
{
public:
    using TCalcObj::TCalcObj;
    long double Number() { return Get_Number(); }

protected:
    virtual long double Get_Number() = 0;
};

class TNum : public TBaseNum
{
public:
    // A text of more than one character starting with "n" is negative; the
    // text is read in the process number format (EConvertError).
    TNum(TCalc* Calc, const QString& S);
    TNum(TCalc* Calc, long double Num) : TBaseNum(Calc), FNum(Num) {}

protected:
    long double Get_Number() override { return FNum; }

private:
    long double FNum;
};

class TBrackets : public TBaseNum
{
public:
    TBrackets(TCalc* Calc, const QString& S);
    ~TBrackets() override;
    TCalc* NewCalc() const { return FNewCalc.get(); }

protected:
    long double Get_Number() override;

private:
    std::unique_ptr<TCalc> FNewCalc;
};

class TKeywordNum : public TBaseNum
{
public:
    TKeywordNum(TCalc* Calc, const QString& Keyword) : TBaseNum(Calc), FKeyword(Keyword) {}
    const QString& Keyword() const { return FKeyword; }

protected:
    long double Get_Number() override;

private:
    QString FKeyword;
};

class TFunctionNum : public TBaseNum
{
public:
    // Looks the function up (ceFunction) and splits Exp into parameters.
    TFunctionNum(TCalc* Calc, const QString& FunctionName, const QString& Exp);
    ~TFunctionNum() override;
    const TCalcList& Params() const { return FParams; }

protected:
    long double Get_Number() override;

private:
    TFunction* FFunction;
    QString FExp;
    TCalcList FParams;
};

class TOperator : public TCalcObj
{
public:
    // S must be one of "+", "-", "*", "/", "^" (ceOperator).
    TOperator(TCalc* Calc, const QString& S);
    long double Execute(long double A, long double B) const;
    const QString& Str() const { return FStr; }

private:
    QString FStr;
};

class TKeyword : public TCalcObj
{
public:
    TKeyword(TCalc* Calc, const QString& Keyword, void* Param, TKeywordEvent Event)
        : TCalcObj(Calc), FKeyword(Keyword), FParam(Param), FEvent(std::move(Event))
    {}
    const QString& Keyword() const { return FKeyword; }
    void* Param() const { return FParam; }
    const TKeywordEvent& Event() const { return FEvent; }
    long double Number();

private:
    QString FKeyword;
    void* FParam;
    TKeywordEvent FEvent;
};

class TFunction
{
public:
    // -1 for MinParams or MaxParams means no limit.
    TFunction(const QString& Name, int32_t MinParams, int32_t MaxParams, TFunctionEvent Event)
        : FMinParams(MinParams), FMaxParams(MaxParams), FName(Name), FEvent(std::move(Event))
    {}
    const QString& Name() const { return FName; }
    const TFunctionEvent& Event() const { return FEvent; }
    int32_t MinParams() const { return FMinParams; }
    int32_t MaxParams() const { return FMaxParams; }
    // A parameter count outside the limits raises ceParam.
    long double Execute(const TCalcList& Params);

private:
    int32_t FMinParams;
    int32_t FMaxParams;
    QString FName;
    TFunctionEvent FEvent;
};

class TFunctionParams
{
public:
    explicit TFunctionParams(const TCalcList& List) : FList(List) {}
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    // Index from 0; outside the list raises ceParam.
    TCalc& operator[](int32_t Index) const;

private:
    const TCalcList& FList;
};

class TCalc : public TCalcObj
{
public:
    // Brackets and function calls nested deeper than this are refused with
    // "Syntax error", so that outside text cannot exhaust the stack.
    static constexpr int32_t MaxNesting = 64;

    // An empty calculator (no expression) with the built-in functions.
    TCalc();
    // A top-level calculator of S; an empty S raises "Syntax error".
    explicit TCalc(const QString& S);
    // A calculator found inside Owner's expression (a bracket or a parameter).
    TCalc(TCalc* Owner, const QString& S);
    ~TCalc() override;

    // The expression after clean-up. Setting it parses it anew.
    const QString& Exp() const { return FExp; }
    void SetExp(const QString& Value);

    long double Calculate();

    void RegisterKeyword(const QString& Keyword, TKeywordEvent Event);
    void RegisterKeyword(const QString& Keyword, void* Param, TKeywordEvent Event);
    void RegisterFunction(const QString& Name, int32_t MinParams, int32_t MaxParams, TFunctionEvent Event);
    // Exact names, searched here and then up the chain of owners.
    TKeyword* FindKeyword(const QString& Keyword) const;
    TFunction* FindFunction(const QString& Name) const;

    void GetKeywordsUsed(std::vector<TKeyword*>& List, bool AllowNullParam, bool AllowDuplicates) const;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    int32_t KeywordCount() const { return static_cast<int32_t>(FKeywords.size()); }
    int32_t FunctionCount() const { return static_cast<int32_t>(FFunctions.size()); }
    TCalcObj* Item(int32_t Index) const { return FItems.at(Index).get(); }
    TKeyword* Keyword(int32_t Index) const { return FKeywords.at(Index).get(); }
    TFunction* Function(int32_t Index) const { return FFunctions.at(Index).get(); }

    // The text as every parse sees it: blanks normalised and operators spaced.
    static QString CleanUp(const QString& S);

private:
    void RegisterBuiltIns();
    void Parse();
    // Walks this calculator's items; false when the walk was cut short.
    bool WalkKeywords(std::vector<TKeyword*>& List, bool AllowNullParam, bool AllowDuplicates,
                      const TCalc* Skip) const;

    QString FExp;
    int32_t FDepth = 0;
    bool FParsed = false;
    std::vector<std::unique_ptr<TCalcObj>> FItems;
    std::vector<std::unique_ptr<TKeyword>> FKeywords;
    std::vector<std::unique_ptr<TFunction>> FFunctions;
};

class EIndexOutOfRange : public Exception
{
public:
    EIndexOutOfRange();
    explicit EIndexOutOfRange(int32_t Index);
    EIndexOutOfRange(int32_t Index, int32_t Low, int32_t High);

    int32_t IndexValue() const { return fiIndex; }
    int32_t LowValue() const { return fiLow; }
    int32_t HighValue() const { return fiHigh; }
    bool HasDetails() const { return fbSpec; }

private:
    int32_t fiIndex = 0;
    int32_t fiLow = 0;
    int32_t fiHigh = 0;
    bool fbSpec = false;
};

// "41DEG 30MIN 36SEC S", "45.5N", "-12.5": degrees, south/west negative.
// Failures raise Exception "Problem parsing the string: " + the reason.
float GetLatitudeValue(const QString& S);
float GetLongitudeValue(const QString& S);
// Negative longitudes moved up by 360.
float LongitudeVal(float Longitude);

// Value rounded to Digits decimals (halves to even on the 64-bit product).
double RoundTo(double Value, int32_t Digits);
void RealSwap(float& A, float& B);
void IntSwap(int32_t& A, int32_t& B);
// A zero source size gives 0.
void RatioScaleByWidth(int32_t SrcWidth, int32_t SrcHeight, int32_t NewWidth, int32_t& NewHeight);
void RatioScaleByHeight(int32_t SrcWidth, int32_t SrcHeight, int32_t& NewWidth, int32_t NewHeight);
// Passes when Low < Index < High; raises EIndexOutOfRange otherwise.
void CheckIndex(int32_t Index, int32_t Low, int32_t High, bool Detailed);
// Base-2 digits; characters other than "1" count as 0.
int32_t BinToInt(const QString& S);

} // namespace trv
