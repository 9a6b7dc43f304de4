// derived_tables.h — the world tables that are computed instead of loaded.
#pragma once

// Fills tileStepCost and tileExtraValue of the world state.
void BuildTileTables();
// Creates sinTable and cosTable (sine and cosine by thousandths of a degree) unless either
// already exists.
void BuildTrigTables();
// The same, but the filling is left for later: the tables exist when this returns, and their
// contents are complete once AwaitTrigTables has returned. Nothing may read them before that,
// nor release them before that or AbandonTrigTables.
void CreateTrigTablesToFillLater();
// Fills the tables left for later on a second thread; nothing when none are left.
void StartFillingTrigTables();
// Returns once the tables hold their values: waits for the second thread, or fills tables
// still left for later on the calling thread; at once when there is nothing to fill.
void AwaitTrigTables();
// Ends the filling of tables about to be released, without waiting: a second thread still
// filling them is told to stop and takes them over (sinTable and cosTable are empty
// afterwards), freeing them as it ends; otherwise their contents are undefined afterwards.
void AbandonTrigTables();
// The angle in radians that entry a of the trig tables holds, computed exactly as the tables
// are: a × 0.017453292516666667 ÷ 1000 in double precision, in that order.
double TrigTableAngle(int a);
