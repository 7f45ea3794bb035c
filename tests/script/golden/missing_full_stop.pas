begin
end
// expect compile error: 4:1 '.' expected
