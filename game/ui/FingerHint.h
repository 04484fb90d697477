// Placeholder: FingerHint is being written.
#pragma once
