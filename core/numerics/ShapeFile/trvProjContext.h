#pragma once

// A context of the projection library for reading a text from outside (a
// ".prj"). Whatever the text names (an +init or +grids file, a pipe,
// /dev/stdin, a device), the library opens through this context no file but
// its own: regular files, read only, in the folder of the database it finds
// (proj.db and the resource files beside it); and it reaches no network.
// For some texts (a PROJ string in a WKT EXTENSION) the library makes a
// context of its own that takes none of this and opens with the C library,
// so a text is read on a thread of its own that is sealed against every open
// once its context has opened the database (ReadInProjContext,
// trvFileOpenSeal.h). Only the core library's own units include this header.

#include "trvProjLibrary.h"

#include <QString>

#include <functional>

namespace trv {

// A context for one reading: contexts are not shared between threads. It
// logs nothing but keeps the last error the library reports, which says
// more than its error code ("missing , or ]" where the code says "Invalid
// PROJ string syntax"). Declared before the objects made in it, so that it
// goes after them.
class TProjContext
{
public:
    // Raises Exception when the library cannot be loaded or make a context.
    TProjContext();
    ~TProjContext();
    TProjContext(const TProjContext&) = delete;
    TProjContext& operator=(const TProjContext&) = delete;

    PJ_CONTEXT* Get() const { return FContext; }

    // Why the last call failed: the library's message without the name of
    // the routine it starts with, else what its error code says.
    QString LastError() const;
    // A reason the library returns rather than logs.
    void SetLastError(const QString& Message) { FLastError = Message; }
    // Whether the library's database is there to look codes and names up.
    bool HasDatabase() const;

private:
    const TProjLibrary& FProj;
    PJ_CONTEXT* FContext;
    QString FLastError;
};

// Runs Read with a new context on a thread of its own, sealed against
// opening files once the context is ready, and waits for it; an exception
// of Read is raised again here. Raises Exception when the library cannot be
// loaded or no thread can be started.
void ReadInProjContext(const std::function<void(TProjContext& Context)>& Read);

} // namespace trv
