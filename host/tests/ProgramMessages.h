#pragma once

#include "ProgramEditors.h"

namespace host {

// Every question, details box and licence of the program that no editor is, by the clicks (or
// the link) a user gives to open it. seedMessageRecords first: a server, the connection log's
// rows, a sign-in. The program stays signed in after it.
QList<EditorOpener> programMessageOpeners();
void seedMessageRecords(ProgramWindow& program);
// Signed in with a session that the last run left, far from its expiry.
void signIn(ProgramWindow& program);

} // namespace host
