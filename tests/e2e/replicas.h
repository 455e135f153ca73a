#pragma once

#include "arithmetic.h"
#include "arithmeticscreen.h"
#include "countingscreen.h"
#include "mainmenu.h"
#include "quizscreen.h"
#include "shuffle.h"
#include "tablescreen.h"

#include <memory>

// Copies of the program's windows, built in the test by the program's own code
// with its own looks, fonts and scale: where a control stands in a replica is
// where it stands in the program's window, so a test aims its clicks by them.
// A test builds the ones it aims at; the others stay empty. The screens'
// counters are the replicas' own, apart from the program's.
struct Replicas {
    std::unique_ptr<MainMenu> menu;
    std::unique_ptr<TableScreen> table;
    std::unique_ptr<CountingScreen> counting;
    arithmetic::Counters arithmeticCounters;
    std::unique_ptr<ArithmeticScreen> arithmetic;
    quiz::ShuffleCounter shuffleCounter;
    std::unique_ptr<QuizScreen> quiz;
};
