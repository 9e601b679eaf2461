#pragma once
// What a save achieved. A picture that was written stays, whatever the
// media database says.

enum class CLySaveResult {
  FAILED,                // nothing written, nothing left behind
  SAVED,                 // written and registered in the media database
  SAVED_NOT_CATALOGUED,  // written; the media database could not record it
};
