#pragma once

#include <QString>

/// Fails the running test at once on a question nobody scripted, naming what was asked. A
/// question asked outside any test function ends the test program.
void failUnscriptedQuestion(const QString &what);
