// derived_tables.h — the world tables that are computed instead of loaded.
#pragma once

// Fills tileStepCost and tileExtraValue of the world state.
void BuildTileTables();
// Creates sinTable and cosTable (sine and cosine by thousandths of a degree) unless either
// already exists.
void BuildTrigTables();
// The same, but the tables are filled on a second thread: they exist when this returns, and
// their contents are complete once AwaitTrigTables has returned. Nothing may read them, or
// release them, before that.
void StartBuildingTrigTables();
// Waits until tables started by StartBuildingTrigTables are filled; at once when none are
// being filled.
void AwaitTrigTables();
// The angle in radians that entry a of the trig tables holds, computed exactly as the tables
// are: a × 0.017453292516666667 ÷ 1000 in double precision, in that order.
double TrigTableAngle(int a);
