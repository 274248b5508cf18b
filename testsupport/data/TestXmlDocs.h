#pragma once

// Small XML documents that a reader of outside XML must refuse before it
// expands or builds anything, shaped for any reader by the root element it
// expects.

#include <QByteArray>

namespace trvtest {

// A document whose document type declaration declares an entity of
// EntityChars characters, referred to References times inside the root
// element RootStart (its start tag, with attributes, as the reader expects
// it) before Body: a few kilobytes that would expand to megabytes.
QByteArray EntityBombXml(const QByteArray& RootStart, const QByteArray& Body = {}, int References = 2000,
                         int EntityChars = 4000);

// The root element RootStart with Body, below a plain <!DOCTYPE name>.
QByteArray PlainDoctypeXml(const QByteArray& RootStart, const QByteArray& Body = {});

// The root element RootStart with Body, then Levels empty elements each inside
// the one before.
QByteArray DeeplyNestedXml(const QByteArray& RootStart, int Levels, const QByteArray& Body = {});

// The root element RootStart with Body and Elements empty <z/>, below an
// internal subset that gives attribute b of z a default of DefaultChars
// characters: a DOM copies the default into every <z/>.
QByteArray AttributeDefaultsXml(const QByteArray& RootStart, const QByteArray& Body = {}, int Elements = 2000,
                                int DefaultChars = 4000);

// DeeplyNestedXml with Fault (markup that namespace processing refuses, such
// as <p:x/> of an undeclared prefix) ahead of the nesting.
QByteArray NamespaceFaultThenDeepXml(const QByteArray& RootStart, const QByteArray& Fault, int Levels,
                                     const QByteArray& Body = {});

// The root element RootStart carrying Count more attributes a0="" ... with
// Body inside.
QByteArray ManyAttributesXml(const QByteArray& RootStart, int Count, const QByteArray& Body = {});

// The root element RootStart with Body, then Unit (by default an empty
// <n/>, one node) Count times.
QByteArray ManyNodesXml(const QByteArray& RootStart, int Count, const QByteArray& Body = {},
                        const QByteArray& Unit = "<n/>");

// The root element RootStart with Body, then Unit (by default "&a;", a
// reference to an entity nothing declares) Count times, below a document
// type declaration that names an external subset: the subset is never
// fetched, so each reference reads as a node of its own.
QByteArray EntityReferencesXml(const QByteArray& RootStart, int Count, const QByteArray& Body = {},
                               const QByteArray& Unit = "&a;");

} // namespace trvtest
