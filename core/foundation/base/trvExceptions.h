#pragma once

// Exceptions that name the failing operation ("Class.Method" or a routine)
// beside their message, so a caller can show the short message and log the
// rest.

#include "trvSysUtils.h"

namespace trv {

// Message: Info.
class EExException : public Exception
{
public:
    EExException(const QString& TypeAndMethod, const QString& Info);
    const QString& TypeAndMethod() const { return FTypeAndMethod; }
    const QString& Info() const { return FInfo; }

private:
    QString FTypeAndMethod;
    QString FInfo;
};

// Message: ArgName.
class EExArgumentException : public EArgumentException
{
public:
    EExArgumentException(const QString& TypeAndMethod, const QString& ArgName, const QString& Info);
    const QString& TypeAndMethod() const { return FTypeAndMethod; }
    const QString& ArgName() const { return FArgName; }
    const QString& Info() const { return FInfo; }

private:
    QString FTypeAndMethod;
    QString FArgName;
    QString FInfo;
};

// Message: ArgName.
class EExArgumentNilException : public EArgumentNilException
{
public:
    EExArgumentNilException(const QString& TypeAndMethod, const QString& ArgName);
    const QString& TypeAndMethod() const { return FTypeAndMethod; }
    const QString& ArgName() const { return FArgName; }

private:
    QString FTypeAndMethod;
    QString FArgName;
};

// Message: "Item not initialized: " followed by ItemName.
class EExObjectNotInitializedException : public Exception
{
public:
    EExObjectNotInitializedException(const QString& TypeAndMethod, const QString& ItemName,
                                     const QString& Info);
    const QString& TypeAndMethod() const { return FTypeAndMethod; }
    const QString& ItemName() const { return FItemName; }
    const QString& Info() const { return FInfo; }

private:
    QString FTypeAndMethod;
    QString FItemName;
    QString FInfo;
};

} // namespace trv
