// Every message of the command line, in the manner of error(3): the program's
// name, the message, and the error's text when there is one, as one line on
// standard error.
#pragma once

#include <string>

#include "engine/result.h"

namespace terevox {

// "terevox: MESSAGE" or, for an error number other than 0,
// "terevox: MESSAGE: STRERROR", and a line end, written at once.
void Report(int error_number, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Report, then `status` for the caller to return as the exit status.
int Fail(int status, int error_number, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A usage error: the message, then where to read how it is used; exit
// status 2.
int UsageFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A name or value given on the command line, made fit for a one-line
// message: control characters show as "?".
std::string OneLine(std::string text);
// A file's name for a message: one line, in quotes.
std::string Quoted(const std::string& path);

// Fail with status 1, the message followed by what `r` says of a temporary
// file that could not be removed ("; its temporary file 'T' is left: ...").
int FailNoting(const FileResult& r, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The message of a failed file operation; returns the exit status (0 when
// `r` is no failure).
int ReportFileResult(const FileResult& r, const std::string& in_name, const std::string& out_name);

}  // namespace terevox
