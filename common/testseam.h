#pragma once

// The one door through which tests look inside the program. What only a test
// needs to see or set (a probe: a board's drag runner, the file dialog a
// screen keeps, whether a picture is loading, a player's voice, the sound
// output's deliveries) is private to its class, and a class that has a probe
// names TestSeam its friend. The program never defines TestSeam; the tests'
// support does (tests/testprobes.h), so nothing but a test can reach a probe.
class TestSeam;
