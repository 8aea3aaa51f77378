-- An empty game: it reports its first drawn frame on stdout, keeps running
-- while the caller reads its memory, and ends when told (or after 5 s).
local drawn = false
local clock = 0
function love.draw()
  if not drawn then
    drawn = true
    io.write("first frame\n")
    io.flush()
  end
end
function love.update(dt)
  clock = clock + dt
  if clock > 5 then love.event.quit() end
end
