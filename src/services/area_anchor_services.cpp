// Keeps the services library non-empty until its first class lands.
