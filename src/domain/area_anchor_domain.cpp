// Keeps the domain library non-empty until its first class lands.
