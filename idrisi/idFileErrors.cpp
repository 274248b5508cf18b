/*
 * Both error types pass their message to trv::Exception unchanged.
 */
#include "idFileErrors.h"

namespace idl {

EVectorFileError::EVectorFileError(const QString& message) : trv::Exception(message) {}

EImageFileError::EImageFileError(const QString& message) : trv::Exception(message) {}

} // namespace idl
