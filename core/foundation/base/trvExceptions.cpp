/*
 * Constructors that give the base exception one short text as its message and keep the operation's
 * name and the other details in their own fields.
 */
#include "trvExceptions.h"

namespace trv {

EExException::EExException(const QString& TypeAndMethod, const QString& Info)
    : Exception(Info), FTypeAndMethod(TypeAndMethod), FInfo(Info)
{}

// Info stays out of the message, so a handler that wants the explanation must read Info().
EExArgumentException::EExArgumentException(const QString& TypeAndMethod, const QString& ArgName,
                                           const QString& Info)
    : EArgumentException(ArgName), FTypeAndMethod(TypeAndMethod), FArgName(ArgName), FInfo(Info)
{}

EExArgumentNilException::EExArgumentNilException(const QString& TypeAndMethod, const QString& ArgName)
    : EArgumentNilException(ArgName), FTypeAndMethod(TypeAndMethod), FArgName(ArgName)
{}

// The message is built from ItemName; Info is only kept in its field.
EExObjectNotInitializedException::EExObjectNotInitializedException(const QString& TypeAndMethod,
                                                                   const QString& ItemName,
                                                                   const QString& Info)
    : Exception(QStringLiteral("Item not initialized: ") + ItemName), FTypeAndMethod(TypeAndMethod),
      FItemName(ItemName), FInfo(Info)
{}

} // namespace trv
